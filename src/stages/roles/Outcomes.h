#pragma once

#include "Animations.h"

namespace pel {

// A failure animation: on its last frame it stops and sends the controller's `gover` to the
// frame of its failure kind ("kind" N → frame N + 1), where the fail panel of that kind shows.
class FailureClip : public TimedAnim {
 public:
  explicit FailureClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

// The shared success animation: on frame 30 it stops and shows the controller's clear panel.
class SuccessClip : public TimedAnim {
 public:
  explicit SuccessClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

}  // namespace pel
