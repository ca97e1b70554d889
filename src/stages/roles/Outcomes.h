#pragma once

#include "Animations.h"

namespace pel {

// A failure animation: on its last frame it stops and sends the controller's `gover` to the
// frame of its failure kind ("kind" N, 1..21 → frame N + 1), where the fail panel of that kind
// shows.
class FailureClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    int kind = 1;
  };
  static Config readParams(ParamSet& p);
  explicit FailureClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;

 private:
  FailureClip(const ClipInit& init, Config c);
  int kind_;
};

// The shared success animation: on frame 30 it stops and shows the controller's clear panel.
class SuccessClip : public TimedAnim {
 public:
  static TimedAnim::Config readParams(ParamSet& p) { return TimedAnim::readParams(p); }
  explicit SuccessClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

}  // namespace pel
