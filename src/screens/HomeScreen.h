#pragma once

#include "runtime/Clip.h"

namespace pel {

// The title screen: its start button `stBtn` leads to the stage select. The privacy link `pBtn`
// stands beside it and looks after itself.
class HomeScreen : public Clip {
 public:
  explicit HomeScreen(const ClipInit& init);
  void reSet();

 private:
  void frame1();
  void stBtnClick();
};

}  // namespace pel
