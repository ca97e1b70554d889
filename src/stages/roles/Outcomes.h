#pragma once

#include "Animations.h"

namespace pel {

// The failure kinds: 1..21, the frames 2..22 of the fail panel host.
inline constexpr int kFailureKinds = 21;

// A failure animation: on its last frame it stops and sends the controller's `gover` to the
// frame of its failure kind ("kind" N, 1..21 → frame N + 1), where the fail panel of that kind
// shows.
//
// Play ends in one outcome. A failure that starts while another one plays out (a trap that
// stayed armed, touched during the first failure), or once the success or the ending has begun,
// cannot take its place: it is held back, so nothing of it is drawn, none of its steps run and
// no panel comes, and its host goes back to the frame it showed, as if untouched (its touch,
// spent, is not armed again). A failure whose host took the first one away plays as usual.
// What a failure shows in place of the live scene (the moving hero, the clip it replaces) its
// frame-1 steps hide ({"hide": "yopa"}).
class FailureClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    int kind = 1;
  };
  static Config readParams(ParamSet& p);
  explicit FailureClip(const ClipInit& init);

  // Started and not held back by an earlier outcome.
  bool playsOut() const { return state_ == State::Playing; }

 protected:
  void atFrame(int frame) override;
  bool stepsLive() const override { return state_ != State::HeldBack; }

 private:
  enum class State { Idle, Playing, HeldBack };
  FailureClip(const ClipInit& init, Config c);
  void begin(int frame);
  int kind_;
  State state_ = State::Idle;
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
