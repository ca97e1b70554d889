#pragma once

#include "RoleClip.h"

namespace pel {

// A scene clip whose frames are its states; it stops on every frame, and the steps of its
// "at" param are what a state's own script does when it is entered:
//   "at": {"3": [{"call": "Reset"}], "2": [{"set": "aflag"}, {"goto": "minMc", "frame": 2}]}
class DropTarget : public RoleClip {
 public:
  struct Config {
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);
  explicit DropTarget(const ClipInit& init);

 private:
  void entered(int frame) override;
  Config cfg_;
};

}  // namespace pel
