#pragma once

#include "runtime/Clip.h"

namespace pel {

// The ending on the root's "end" frame: an authored animation that plays once without input,
// sounds the ending jingle on the way and, on its last frame, switches the shell on again and
// returns to the title screen.
class EndingSequence : public Clip {
 public:
  explicit EndingSequence(const ClipInit& init);

  // Plays the ending jingle `endSE` once.
  void ClickSound();

 private:
  void jingleFrame();
  void lastFrame();
};

}  // namespace pel
