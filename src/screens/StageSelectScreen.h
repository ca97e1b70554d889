#pragma once

#include "runtime/Clip.h"

namespace pel {

// The stage select: 25 StageButtons `st1` .. `st25`, `home` and `album`. Frame 1 shows for one
// tick; frame 2 stops and arms the two screen buttons.
class StageSelectScreen : public Clip {
 public:
  static constexpr int kStages = 25;

  explicit StageSelectScreen(const ClipInit& init);

  // Every stage button back to frame 1, where it shows locked or open again.
  void btReset();

  Clip* parentObject = nullptr;

 private:
  void frame2();
  void homeClick();
  void albumClick();
};

}  // namespace pel
