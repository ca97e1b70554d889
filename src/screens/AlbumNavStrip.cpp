/*
 * Keeps the arrows in step with the page: AlbumScreen sends this strip to the frame of its page
 * number, and that frame's script sets which arrow shows. Going back removes the listeners here
 * and in the album before the root switches to "select".
 */
#include "AlbumNavStrip.h"

#include "AlbumScreen.h"

namespace pel {

AlbumNavStrip::AlbumNavStrip(const ClipInit& init) : Clip(init) {
  script(1, &AlbumNavStrip::frame1);
  script(2, &AlbumNavStrip::frame2);
}

void AlbumNavStrip::showArrows(bool next, bool previous) {
  if (Clip* r = child("rightBtn")) r->setVisible(next);
  if (Clip* l = child("leftBtn")) l->setVisible(previous);
}

void AlbumNavStrip::frame1() {
  parentObject = dynamic_cast<AlbumScreen*>(parent());
  on(child("backBtn"), EventKind::Click, &AlbumNavStrip::backBtnClick);
  stop();
  showArrows(true, false);
}

void AlbumNavStrip::frame2() {
  stop();
  showArrows(false, true);
}

void AlbumNavStrip::off() {
  // The qualified name is needed because the off() of this class hides the inherited one.
  Clip::off(child("backBtn"), EventKind::Click, &AlbumNavStrip::backBtnClick);
  if (parentObject) parentObject->Reset();
}

void AlbumNavStrip::backBtnClick() {
  off();
  root()->gotoAndStop("select");
}

}  // namespace pel
