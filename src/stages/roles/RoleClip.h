#pragma once

#include <utility>
#include <vector>

#include "frame/Roles.h"
#include "frame/Steps.h"
#include "runtime/Clip.h"

namespace pel {

class SceneContract;

// Common to the puzzle clips: every role takes "at", steps that run when the clip enters a
// frame (after what the role itself does there), and keeps the one-shot touches that an
// "arm" step adds.
class RoleClip : public Clip, public TouchKeeper {
 public:
  explicit RoleClip(const ClipInit& init) : Clip(init) {}
  static FrameSteps readAt(ParamSet& p) { return p.frameSteps("at"); }

  void armTouch(Clip* src, const Steps* steps) override;
  void disarmTouches() override;

 protected:
  // The role's frame steps; call once from the constructor, after watch() for its own frames.
  void useAt(const FrameSteps& at);
  // Makes entered() run when the clip enters this frame.
  void watch(int frame);
  virtual void entered(int /*frame*/) {}
  // Takes off the role's own touch handlers (a "disarm" step).
  virtual void disarmOwn() {}
  void run(const Steps& steps);
  virtual SceneContract* scene() const;

 private:
  void onEnter();
  void onArmed(const Event& ev);
  std::vector<std::pair<int, const Steps*>> at_;
  std::vector<std::pair<Clip*, const Steps*>> armed_;
};

}  // namespace pel
