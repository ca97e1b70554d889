#pragma once

#include "runtime/Clip.h"

namespace pel {

// The shared look of a button: "on" while pressed, with the click sound on the press; "off"
// after release or roll-out. The press-only member (param "pressOnly": true) has no release
// handler: only a roll-out brings it back to "off". Owners add their own action handlers.
class PressButton : public Clip {
 public:
  explicit PressButton(const ClipInit& init);

 protected:
  void offFrame();
  void onFrame();
  virtual void MouseDownFunc();
  void MouseUpFunc();
  void MouseRollOutFunc();
  void ClickSound();

  bool pressOnly_ = false;
};

}  // namespace pel
