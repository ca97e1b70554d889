#pragma once

#include "runtime/Clip.h"

namespace pel {

// `rightBtn` / `leftBtn` (param "side"): step the scene `bg` between its four views
// x = 0, -514, -814, -1250; each hides itself at its end and shows its partner.
class PanButton : public Clip {
 public:
  explicit PanButton(const ClipInit& init);

  Clip* parentObject = nullptr;

 private:
  void frame1();
  void frame2();
  void onTouchEnd();
  bool right_;
};

// `itWin`: announces a newly given item with its picture; hides the pan buttons while open.
class ItemWindow : public Clip {
 public:
  explicit ItemWindow(const ClipInit& init);
  void reSet();

  Clip* parentObject = nullptr;

 private:
  void frame1();
  void frame2();
  void onTouchEnd();
};

}  // namespace pel
