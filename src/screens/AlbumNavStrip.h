#pragma once

#include "runtime/Clip.h"

namespace pel {

class AlbumScreen;

// `ss`, the album's strip: the back button and the two arrows, frame = page (1: only the next
// arrow, 2: only the previous one), with the page indicator.
class AlbumNavStrip : public Clip {
 public:
  explicit AlbumNavStrip(const ClipInit& init);
  void off();

  AlbumScreen* parentObject = nullptr;

 private:
  void frame1();
  void frame2();
  void backBtnClick();
  void showArrows(bool next, bool previous);
};

}  // namespace pel
