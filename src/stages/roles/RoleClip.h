#pragma once

#include <utility>
#include <vector>

#include "frame/Roles.h"
#include "frame/Steps.h"
#include "runtime/Clip.h"

namespace pel {

class SceneContract;

// Common to the puzzle clips: every role takes "at", steps that run when the clip enters a
// frame (after what the role itself does there), and keeps the touches that an "arm" step adds
// (one shot, or kept armed with "keep").
class RoleClip : public Clip, public TouchKeeper {
 public:
  explicit RoleClip(const ClipInit& init) : Clip(init) {}
  static FrameSteps readAt(ParamSet& p) { return p.frameSteps("at"); }

  void armTouch(Clip* src, const Steps* steps, bool keep) override;
  void disarmTouches() override;

 protected:
  // The role's frame steps; call once from the constructor, after watch() for its own frames.
  void useAt(const FrameSteps& at);
  // Makes entered() run when the clip enters this frame.
  void watch(int frame);
  virtual void entered(int /*frame*/) {}
  // Whether the steps of `at` run when the clip enters their frame (after entered()).
  virtual bool stepsLive() const { return true; }
  // Takes off the role's own touch handlers (a "disarm" step).
  virtual void disarmOwn() {}
  void run(const Steps& steps);
  virtual SceneContract* scene() const;

 private:
  void onEnter();
  void onArmed(const Event& ev);
  std::vector<std::pair<int, const Steps*>> at_;
  struct Armed {
    Clip* on;
    const Steps* steps;
    bool keep;
  };
  std::vector<Armed> armed_;
};

}  // namespace pel
