/*
 * Turns frame entries and touches into step runs. watch() ties a frame to onEnter(), which calls
 * entered() first and then runs the steps that useAt() stored for that frame. Touches armed by
 * steps sit in one list, one entry per source clip, where onArmed() finds them by the event's
 * current target.
 */
#include "RoleClip.h"

#include <algorithm>

#include "frame/SceneContract.h"

namespace pel {

void RoleClip::watch(int frame) {
  script(frame, &RoleClip::onEnter);
}

void RoleClip::useAt(const FrameSteps& at) {
  for (const auto& [f, steps] : at) {
    int n = f.label.empty() ? f.number : def().frameOf(f.label).value_or(0);
    // An unknown label gives 0, so it is skipped here like a number past the last frame.
    if (n < 1 || n > totalFrames()) continue;
    at_.emplace_back(n, &steps);
    watch(n);
  }
}

void RoleClip::onEnter() {
  const int f = currentFrame();
  entered(f);
  if (!stepsLive()) return;
  // entered() or an earlier step may move or remove the clip; the remaining steps are then
  // dropped.
  for (const auto& [n, steps] : at_)
    if (n == f && !isRemoved() && currentFrame() == f) run(*steps);
}

SceneContract* RoleClip::scene() const {
  return sceneOf(*this);
}

void RoleClip::run(const Steps& steps) {
  runSteps(steps, StepEnv{*this, scene(), this});
}

void RoleClip::armTouch(Clip* src, const Steps* steps, bool keep) {
  auto it = std::find_if(armed_.begin(), armed_.end(), [&](auto& a) { return a.on == src; });
  if (it != armed_.end())
    *it = Armed{src, steps, keep};
  else
    armed_.push_back(Armed{src, steps, keep});
  on(src, EventKind::TouchEnd, &RoleClip::onArmed);
}

void RoleClip::onArmed(const Event& ev) {
  auto it =
      std::find_if(armed_.begin(), armed_.end(), [&](auto& a) { return a.on == ev.currentTarget; });
  if (it == armed_.end()) return;
  // Copied out first, because erase() below invalidates `it`.
  const Steps* steps = it->steps;
  // One shot: off before the steps, which may arm it again. A kept touch stays.
  if (!it->keep) {
    off(it->on, EventKind::TouchEnd, &RoleClip::onArmed);
    armed_.erase(it);
  }
  run(*steps);
}

void RoleClip::disarmTouches() {
  for (auto& a : armed_) off(a.on, EventKind::TouchEnd, &RoleClip::onArmed);
  armed_.clear();
  disarmOwn();
}

}  // namespace pel
