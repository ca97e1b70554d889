/*
 * A click on `closeBtn` first removes its own listener through reSet() and then sends the parent
 * clip back to frame 1; calling reSet() directly does the same.
 */
#include "AlbumDetailClose.h"

namespace pel {

AlbumDetailClose::AlbumDetailClose(const ClipInit& init) : Clip(init) {
  script(1, &AlbumDetailClose::frame1);
}

void AlbumDetailClose::frame1() {
  stop();
  parentObject = parent();
  on(child("closeBtn"), EventKind::Click, &AlbumDetailClose::closeBtnClick);
}

void AlbumDetailClose::closeBtnClick() {
  reSet();
}

void AlbumDetailClose::reSet() {
  off(child("closeBtn"), EventKind::Click, &AlbumDetailClose::closeBtnClick);
  if (parentObject) parentObject->gotoAndStop(1);
}

}  // namespace pel
