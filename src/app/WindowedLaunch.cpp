/*
 * Makes a launch for the window's screen and passes size and background changes on to its
 * services. start() must come first, as the other handlers go straight through launch_.
 */
#include "app/WindowedLaunch.h"

namespace pel {

Runtime& WindowedLaunch::start(int screenW, int screenH) {
  launch_ = make_(screenW, screenH);
  return *launch_->rt;
}

void WindowedLaunch::resized(int screenW, int screenH, const Rect& stage) {
  launch_->ads->setScreenSize(screenW, screenH, stage);
  launch_->share->setScreenSize(screenW, screenH);
  launch_->device->setScreenSize(screenW, screenH);
}

void WindowedLaunch::activeChanged(bool active) {
  Event ev;
  ev.kind = active ? EventKind::Activate : EventKind::Deactivate;
  launch_->rt->post(launch_->device.get(), ev);
}

}  // namespace pel
