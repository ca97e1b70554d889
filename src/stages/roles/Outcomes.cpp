#include "Outcomes.h"

#include "StageScene.h"
#include "frame/StageController.h"

namespace pel {

FailureClip::FailureClip(const ClipInit& init) : TimedAnim(init) {}

void FailureClip::atFrame(int frame) {
  if (frame != last()) return;
  stop();
  if (StageController* c = controllerOf(*this))
    if (Clip* gover = c->child("gover")) gover->gotoAndStop(intParam("kind", 1) + 1);
}

SuccessClip::SuccessClip(const ClipInit& init) : TimedAnim(init) {}

void SuccessClip::atFrame(int frame) {
  if (frame != last()) return;
  stop();
  if (StageController* c = controllerOf(*this))
    if (Clip* sc = c->child("sc")) sc->gotoAndStop(2);
}

}  // namespace pel
