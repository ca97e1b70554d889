#pragma once

#include "frame/PanButton.h"

namespace pel {

// Stage 24's pan buttons: each step takes Mora along (`syu.x`) and counts as a move; after
// every touch, stepped or not, the move budget is checked, and in the jacket Mora walks on
// (`syu` frame 4).
class Stage24PanButton : public PanButton {
 public:
  explicit Stage24PanButton(const ClipInit& init) : PanButton(init) {}

 protected:
  void frame1() override;
  void onTouchEnd() override;
};

}  // namespace pel
