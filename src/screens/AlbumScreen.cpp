/*
 * Slides the album by moving `room1` toward the offset of page `p` and lining the other pages up
 * behind it. Arrows and swipes both end in nextPage() or previousPage(), which change `p` and put
 * eMove() on the frame tick. The swipe and tick listeners sit on runtime objects, not on children,
 * and Reset() takes them off together with the arrows.
 */
#include "AlbumScreen.h"

#include <cmath>
#include <string>

#include "frame/Common.h"

namespace pel {

AlbumScreen::AlbumScreen(const ClipInit& init) : Clip(init) {
  script(1, &AlbumScreen::frame1);
}

void AlbumScreen::frame1() {
  stop();
  on(find("ss.rightBtn"), EventKind::Click, &AlbumScreen::rightBtnClick);
  on(find("ss.leftBtn"), EventKind::Click, &AlbumScreen::leftBtnClick);
  pMax = 2;
  p = 1;
  textCalm = 1.8;
  w = 720;
  // `p`, `pMax` and `w` have to be set before this, since the page positions are computed from
  // them.
  fMove();
  setGestureMode(*this);
  on(&rt().stage(), EventKind::Swipe, &AlbumScreen::onSwipe);
}

// Every page after the first keeps one pitch to the right of its predecessor.
void AlbumScreen::placeFollowers() {
  // Ascending order matters: each page reads the position its predecessor has just been given.
  // With `room1` at -720, `room2` lands on 0.
  for (int i = 2; i <= pMax; ++i) {
    Clip* prev = child("room" + std::to_string(i - 1));
    Clip* room = child("room" + std::to_string(i));
    if (prev && room) room->setX(prev->x() + w);
  }
  if (Clip* ss = child("ss")) ss->gotoAndStop(p);
}

void AlbumScreen::fMove() {
  if (Clip* room1 = child("room1")) room1->setX(target());
  placeFollowers();
}

void AlbumScreen::eMove() {
  if (Clip* room1 = child("room1")) {
    // Going from page 1 to 2 the target is -720: the first frame moves 720 / 1.8 = 400 to -400,
    // the next 320 / 1.8, about 178, to about -578.
    double x = room1->x() + (target() - room1->x()) / textCalm;
    // Dividing the remaining distance only brings the page ever nearer, so this last step puts it
    // exactly on the target.
    if (std::abs(target() - x) < kSettle) x = target();
    room1->setX(x);
  }
  placeFollowers();
}

void AlbumScreen::nextPage() {
  if (p < pMax) {
    on(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove);
    ++p;
  } else {
    off(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove);
  }
}

void AlbumScreen::previousPage() {
  if (p > 1) {
    on(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove);
    --p;
  } else {
    off(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove);
  }
}

void AlbumScreen::rightBtnClick() {
  nextPage();
}

void AlbumScreen::leftBtnClick() {
  previousPage();
}

void AlbumScreen::onSwipe(const Event& ev) {
  // A swipe to the left has a negative offset and brings in the page from the right; an offset of
  // 0 turns no page.
  if (ev.offsetX < 0)
    nextPage();
  else if (ev.offsetX > 0)
    previousPage();
}

void AlbumScreen::Reset() {
  off(find("ss.leftBtn"), EventKind::Click, &AlbumScreen::leftBtnClick);
  off(find("ss.rightBtn"), EventKind::Click, &AlbumScreen::rightBtnClick);
  off(&rt().stage(), EventKind::Swipe, &AlbumScreen::onSwipe);
  off(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove);
  setTouchPointMode(*this);
}

bool AlbumScreen::field(std::string_view name, std::string& out) const {
  if (name == "p") return reportField(out, p);
  if (name == "easing")
    return reportField(out,
                       hasListener(&rt().frameTick(), EventKind::EnterFrame, &AlbumScreen::eMove));
  return false;
}

}  // namespace pel
