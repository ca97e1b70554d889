#pragma once

#include "frame/PressButton.h"

namespace pel {

// The share button: on the press it opens the share sheet with the game's promotional message.
// Without a share service the press only clicks and shows "on".
class ShareButton : public PressButton {
 public:
  explicit ShareButton(const ClipInit& init);

  void twdd();

 private:
  // The "off" frame arms this press handler in place of the plain look's.
  void offFrame();
  void pressFunc();
  // Whether the player shared or cancelled is not the game's concern.
  void onShareResult() {}
};

}  // namespace pel
