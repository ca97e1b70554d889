/*
 * Drives a stage button by letting its frame scripts swap the Click handlers: btClick while open,
 * stClick while selected, neither while locked. Selecting goes through the parent screen's
 * btReset, which returns the stage buttons to frame 1, and stage 1 has no locked frame, so its
 * frame numbers are one lower.
 */
#include "StageButton.h"

#include "StageSelectScreen.h"
#include "frame/Common.h"

namespace pel {

StageButton::StageButton(const ClipInit& init) : Clip(init), n_(intParam("n", 1)) {
  if (n_ == 1) {
    script(1, &StageButton::openFrame);
    script(2, &StageButton::selectedFrame);
  } else {
    script(1, &StageButton::lockedFrame);
    script(2, &StageButton::openFrame);
    script(3, &StageButton::selectedFrame);
  }
}

// Frame 1 of stage n >= 2: locked unless its key says the stage may be played.
void StageButton::lockedFrame() {
  stop();
  appid = applicationId(*this);
  so = &openSave(*this);
  parentObject = dynamic_cast<StageSelectScreen*>(parent());
  // A reset can arrive here from the selected frame, whose handler would otherwise still start the
  // stage.
  off(this, EventKind::Click, &StageButton::stClick);
  stc = so->getBool("stc" + std::to_string(n_));
  if (stc) gotoAndStop(2);
}

void StageButton::openFrame() {
  stop();
  if (n_ == 1) {
    parentObject = dynamic_cast<StageSelectScreen*>(parent());
    stc = true;
    off(this, EventKind::Click, &StageButton::stClick);
  }
  on(this, EventKind::Click, &StageButton::btClick);
}

void StageButton::selectedFrame() {
  stop();
  off(this, EventKind::Click, &StageButton::btClick);
  on(this, EventKind::Click, &StageButton::stClick);
}

void StageButton::btClick() {
  off(this, EventKind::Click, &StageButton::btClick);
  ClickSound();
  if (parentObject) parentObject->btReset();
  // Comes after btReset, which sends this button to frame 1 too; in the other order the selection
  // would be lost.
  gotoAndStop(selectedFrameNumber());
}

void StageButton::stClick() {
  off(this, EventKind::Click, &StageButton::stClick);
  ClickSound();
  root()->gotoAndStop("st" + std::to_string(n_));
}

void StageButton::ClickSound() {
  playSound(*this, "ClickSE");
}

bool StageButton::field(std::string_view name, std::string& out) const {
  if (name == "stc") return reportField(out, stc);
  return false;
}

}  // namespace pel
