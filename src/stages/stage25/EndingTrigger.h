#pragma once

#include "stages/roles/Animations.h"
#include "stages/roles/RoleClip.h"

namespace pel {

// Stage 25's goal `dBox`, the hand-over to the ending. Frame 1 waits. Frame 2 stops, switches
// the shell `bgmc` off (banner and music; a stage started without the home screen has no shell,
// and goes on without it), sets the save key `endf` and flushes, and marks the stage's outcome
// as shown, so that a trap touched during the lead-in brings up no fail panel. No clear panel
// and no stage key: the ending is the stage's outcome.
class EndingTrigger : public RoleClip {
 public:
  struct Config {
    FrameSteps at;
  };
  static Config readParams(ParamSet& p) { return Config{readAt(p)}; }
  explicit EndingTrigger(const ClipInit& init);

 private:
  void entered(int frame) override;
};

// The lead-in on the trigger's frame 2: on its last frame it stops and sends the root to "end".
class EndingLeadIn : public TimedAnim {
 public:
  static TimedAnim::Config readParams(ParamSet& p) { return TimedAnim::readParams(p); }
  explicit EndingLeadIn(const ClipInit& init) : TimedAnim(init) {}

 protected:
  void atFrame(int frame) override;
};

}  // namespace pel
