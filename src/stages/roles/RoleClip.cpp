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
    if (n < 1 || n > totalFrames()) continue;
    at_.emplace_back(n, &steps);
    watch(n);
  }
}

void RoleClip::onEnter() {
  const int f = currentFrame();
  entered(f);
  for (const auto& [n, steps] : at_)
    if (n == f && !isRemoved() && currentFrame() == f) run(*steps);
}

SceneContract* RoleClip::scene() const {
  return sceneOf(*this);
}

void RoleClip::run(const Steps& steps) {
  runSteps(steps, StepEnv{*this, scene(), this});
}

void RoleClip::armTouch(Clip* src, const Steps* steps) {
  auto it = std::find_if(armed_.begin(), armed_.end(), [&](auto& a) { return a.first == src; });
  if (it != armed_.end())
    it->second = steps;
  else
    armed_.emplace_back(src, steps);
  on(src, EventKind::TouchEnd, &RoleClip::onArmed);
}

void RoleClip::onArmed(const Event& ev) {
  auto it = std::find_if(armed_.begin(), armed_.end(),
                         [&](auto& a) { return a.first == ev.currentTarget; });
  if (it == armed_.end()) return;
  const Steps* steps = it->second;
  // One shot: off before the steps, which may arm it again.
  off(it->first, EventKind::TouchEnd, &RoleClip::onArmed);
  armed_.erase(it);
  run(*steps);
}

void RoleClip::disarmTouches() {
  for (auto& [c, steps] : armed_) off(c, EventKind::TouchEnd, &RoleClip::onArmed);
  armed_.clear();
  disarmOwn();
}

}  // namespace pel
