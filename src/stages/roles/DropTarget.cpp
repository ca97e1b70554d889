/*
 * Holds the clip still on whichever frame it enters, before the base class runs that frame's
 * configured steps.
 */
#include "DropTarget.h"

namespace pel {

DropTarget::Config DropTarget::readParams(ParamSet& p) {
  return Config{readAt(p)};
}

DropTarget::DropTarget(const ClipInit& init) : RoleClip(init), cfg_(readInit<DropTarget>(init)) {
  for (int f = 1; f <= totalFrames(); ++f) watch(f);
  useAt(cfg_.at);
}

void DropTarget::entered(int) {
  stop();
}

}  // namespace pel
