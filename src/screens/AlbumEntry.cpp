/*
 * Shows one album entry according to its saved number: frame 1 opens the record and moves on to
 * frame 2 when the number is at least 1, where the badge is set and the picture is armed. `so` is
 * assigned in frame 1 only, so frame 2 relies on frame 1 having run.
 */
#include "AlbumEntry.h"

#include "frame/Common.h"

namespace pel {

AlbumEntry::AlbumEntry(const ClipInit& init) : Clip(init), n_(intParam("n", 1)) {
  script(1, &AlbumEntry::frame1);
  script(2, &AlbumEntry::frame2);
}

void AlbumEntry::frame1() {
  stop();
  appid = applicationId(*this);
  so = &openSave(*this);
  i = so->getInt(key());
  if (i >= 1) gotoAndStop(2);
}

void AlbumEntry::frame2() {
  stop();
  parentObject = ancestor(2);
  setUp();
  on(child("st1Btn"), EventKind::Click, &AlbumEntry::st1BtnClick);
}

void AlbumEntry::setUp() {
  i = so->getInt(key());
  if (Clip* badge = child("newMc")) badge->setVisible(i == 1);
}

void AlbumEntry::st1BtnClick() {
  if (i == 1) {
    so->setInt(key(), 2);
    so->flush();
    setUp();
  }
  // Kind 3 opens detail frame 4, because frame 1 is the one AlbumDetailClose returns to.
  if (Clip* detail = parentObject ? parentObject->child("plof1Mc") : nullptr)
    detail->gotoAndStop(n_ + 1);
}

bool AlbumEntry::field(std::string_view name, std::string& out) const {
  if (name == "i") return reportField(out, i);
  return false;
}

}  // namespace pel
