#pragma once

#include "stages/roles/RoleClip.h"

namespace pel {

// Stage 9's cake `syu`: frame 1 is its rest; frame 2 (where an item dropped on it sends it,
// after the item has set its flag) copies the scene's `aflag`, `bflag` and `cflag`, shows their
// combination in its child `k` (frames 2..8; with no flag set `k` keeps its frame) and returns
// to frame 1 in the same script, ready for the next item. `k` spans both frames, so it keeps
// its frame and what that frame holds.
class ComboDisplay : public RoleClip {
 public:
  struct Config {
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);
  explicit ComboDisplay(const ClipInit& init);

  // The frame of `k` for a set of flags, 0 when none is set (k stays as it is).
  static int comboFrame(bool a, bool b, bool c);
  bool field(std::string_view name, std::string& out) const override;

  SceneContract* parentObject = nullptr;
  bool aflag = false, bflag = false, cflag = false;

 private:
  void entered(int frame) override;
  Config cfg_;  // kept: the frame steps point into it
};

}  // namespace pel
