#pragma once

#include "runtime/Clip.h"

namespace pel {

// `rightBtn` / `leftBtn` (param "side"): step the scene `bg` between its four views
// x = 0, -514, -814, -1250; each hides itself at its end and shows its partner.
class PanButton : public Clip {
 public:
  explicit PanButton(const ClipInit& init);

  Clip* parentObject = nullptr;

 protected:
  virtual void frame1();
  virtual void onTouchEnd();
  // One step of the scene toward this button's side, with the buttons shown and hidden at the
  // ends; false when no step was made (the scene at this side's end, or at no view).
  bool step();

 private:
  void frame2();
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
