/*
 * Moves the scene clip sideways in fixed steps and runs the window that announces an item. A touch
 * on a pan button goes through onTouchEnd to step, which reads the scene's x and writes the next
 * one. The item window calls the scene's btnOff on frame 2 and its btnOn when the close button is
 * touched.
 */
#include "PanButton.h"

#include "Common.h"
#include "SceneContract.h"

namespace pel {

PanButton::PanButton(const ClipInit& init) : Clip(init) {
  right_ = strParam("side", "right") == "right";
  script(1, &PanButton::frame1);
  script(2, &PanButton::frame2);
}

void PanButton::frame1() {
  stop();
  if (!right_) setVisible(false);
  parentObject = parent();
  on(this, EventKind::TouchEnd, &PanButton::onTouchEnd);
}

void PanButton::frame2() {
  stop();
}

void PanButton::onTouchEnd() {
  (void)step();
}

// From x = -514 the right button goes to -814 and both buttons stay as they are; its next step
// reaches -1250 and hides it. Leaving an end shows the partner, which hid itself on arriving
// there. Before frame 1 has set parentObject the result is false.
bool PanButton::step() {
  Clip* bg = parentObject ? parentObject->child("bg") : nullptr;
  if (!bg) return false;
  Clip* partner = parentObject->child(right_ ? "leftBtn" : "rightBtn");
  const double x = bg->x();
  // The views are compared exactly; at any other position the button does nothing.
  if (right_) {
    if (x == 0) {
      bg->setX(-514);
      if (partner) partner->setVisible(true);
    } else if (x == -514) {
      bg->setX(-814);
    } else if (x == -814) {
      bg->setX(-1250);
      setVisible(false);
    } else {
      return false;
    }
  } else {
    if (x == -1250) {
      bg->setX(-814);
      if (partner) partner->setVisible(true);
    } else if (x == -814) {
      bg->setX(-514);
    } else if (x == -514) {
      bg->setX(0);
      setVisible(false);
    } else {
      return false;
    }
  }
  return true;
}

ItemWindow::ItemWindow(const ClipInit& init) : Clip(init) {
  script(1, &ItemWindow::frame1);
  script(2, &ItemWindow::frame2);
}

void ItemWindow::frame1() {
  stop();
}

void ItemWindow::frame2() {
  stop();
  parentObject = parent();
  if (auto* bg = dynamic_cast<SceneContract*>(parentObject->child("bg"))) bg->btnOff();
  playSound(*this, "getSE");
  on(child("closeBtn"), EventKind::TouchEnd, &ItemWindow::onTouchEnd);
}

// Removes the close handler and no more; btnOn is left to onTouchEnd.
void ItemWindow::reSet() {
  off(child("closeBtn"), EventKind::TouchEnd, &ItemWindow::onTouchEnd);
}

void ItemWindow::onTouchEnd() {
  reSet();
  if (auto* bg = dynamic_cast<SceneContract*>(parentObject->child("bg"))) bg->btnOn();
  gotoAndStop(1);
}

}  // namespace pel
