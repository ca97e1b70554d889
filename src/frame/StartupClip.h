#pragma once

#include "runtime/Clip.h"

namespace pel {

// Plays once per launch on the root's first frame; its last frame sets up the audio mode, the
// ad service and the share service and opens the home screen.
class StartupClip : public Clip {
 public:
  explicit StartupClip(const ClipInit& init);

  Clip* parentObject = nullptr;

 private:
  void frame10();
};

}  // namespace pel
