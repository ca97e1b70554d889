#include "Outcomes.h"

#include "StageScene.h"
#include "frame/StageController.h"

namespace pel {

FailureClip::FailureClip(const ClipInit& init) : TimedAnim(init) {}

namespace {
// Play ends in one outcome: a panel already shown by an earlier outcome (a trap that stayed
// armed and was touched during the first outcome's animation) is not replaced or covered.
bool outcomeShown(StageController& c) {
  Clip* gover = c.child("gover");
  Clip* sc = c.child("sc");
  return (gover && gover->currentFrame() != 1) || (sc && sc->currentFrame() != 1);
}
}  // namespace

void FailureClip::atFrame(int frame) {
  if (frame != last()) return;
  stop();
  StageController* c = controllerOf(*this);
  if (!c || outcomeShown(*c)) return;
  if (Clip* gover = c->child("gover")) gover->gotoAndStop(intParam("kind", 1) + 1);
}

SuccessClip::SuccessClip(const ClipInit& init) : TimedAnim(init) {}

void SuccessClip::atFrame(int frame) {
  if (frame != last()) return;
  stop();
  StageController* c = controllerOf(*this);
  if (!c || outcomeShown(*c)) return;
  if (Clip* sc = c->child("sc")) sc->gotoAndStop(2);
}

}  // namespace pel
