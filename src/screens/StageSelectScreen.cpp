/*
 * Wires the home and album buttons to the root clip's frames of those names, and lets a tapped
 * stage button reset the whole set.
 */
#include "StageSelectScreen.h"

#include <string>

namespace pel {

StageSelectScreen::StageSelectScreen(const ClipInit& init) : Clip(init) {
  script(2, &StageSelectScreen::frame2);
}

void StageSelectScreen::frame2() {
  stop();
  parentObject = root();
  on(child("home"), EventKind::Click, &StageSelectScreen::homeClick);
  on(child("album"), EventKind::Click, &StageSelectScreen::albumClick);
}

void StageSelectScreen::homeClick() {
  parentObject->gotoAndStop("home");
}

void StageSelectScreen::albumClick() {
  parentObject->gotoAndStop("album");
}

// A number without a child is skipped. The tapped button is reset as well, so its caller must
// select it afterwards.
void StageSelectScreen::btReset() {
  for (int n = 1; n <= kStages; ++n)
    if (Clip* bt = child("st" + std::to_string(n))) bt->gotoAndStop(1);
}

}  // namespace pel
