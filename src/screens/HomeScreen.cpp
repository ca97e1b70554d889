/*
 * Waits on frame 1 for a click on `stBtn`, then removes that listener and sends the root to
 * "select".
 */
#include "HomeScreen.h"

namespace pel {

HomeScreen::HomeScreen(const ClipInit& init) : Clip(init) {
  script(1, &HomeScreen::frame1);
}

void HomeScreen::frame1() {
  stop();
  on(child("stBtn"), EventKind::Click, &HomeScreen::stBtnClick);
}

void HomeScreen::stBtnClick() {
  reSet();
  root()->gotoAndStop("select");
}

void HomeScreen::reSet() {
  off(child("stBtn"), EventKind::Click, &HomeScreen::stBtnClick);
}

}  // namespace pel
