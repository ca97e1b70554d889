#pragma once

#include "runtime/Clip.h"

namespace pel {

// The close button's keeper on each detail frame of the album's `plof1Mc`.
class AlbumDetailClose : public Clip {
 public:
  explicit AlbumDetailClose(const ClipInit& init);
  void reSet();

  Clip* parentObject = nullptr;

 private:
  void frame1();
  void closeBtnClick();
};

}  // namespace pel
