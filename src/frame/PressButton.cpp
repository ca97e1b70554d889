/*
 * Switches a button between two labelled frames on mouse events. Each frame script arms the
 * handlers that lead to the other frame, and a handler removes itself before the jump, since the
 * script that armed it will add it again.
 */
#include "PressButton.h"

#include "Common.h"

namespace pel {

PressButton::PressButton(const ClipInit& init) : Clip(init) {
  pressOnly_ = boolParam("pressOnly");
  script("off", &PressButton::offFrame);
  script("on", &PressButton::onFrame);
}

void PressButton::offFrame() {
  stop();
  on(this, EventKind::Press, &PressButton::MouseDownFunc);
}

void PressButton::onFrame() {
  stop();
  if (!pressOnly_) on(this, EventKind::Release, &PressButton::MouseUpFunc);
  on(this, EventKind::RollOut, &PressButton::MouseRollOutFunc);
}

void PressButton::ClickSound() {
  playSound(*this, "ClickSE");
}

// Virtual: a subclass that overrides it takes over both the sound and the move to "on".
void PressButton::MouseDownFunc() {
  ClickSound();
  off(this, EventKind::Press, &PressButton::MouseDownFunc);
  gotoAndStop("on");
}

void PressButton::MouseUpFunc() {
  off(this, EventKind::Release, &PressButton::MouseUpFunc);
  gotoAndStop("off");
}

void PressButton::MouseRollOutFunc() {
  off(this, EventKind::RollOut, &PressButton::MouseRollOutFunc);
  gotoAndStop("off");
}

}  // namespace pel
