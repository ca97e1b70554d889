#pragma once

#include "runtime/Clip.h"

namespace pel {

// A clip with no behaviour but stopping: on every frame (param "stop": "all", the default) or
// on the frames listed (param "stop": [1, 30]). Hosts, bars and picture holders use it.
class StopClip : public Clip {
 public:
  explicit StopClip(const ClipInit& init);

 private:
  void halt();
};

}  // namespace pel
