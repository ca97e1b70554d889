#include "Outcomes.h"

#include "frame/SceneContract.h"
#include "frame/StageController.h"

namespace pel {

namespace {
// Play ends in one outcome: a panel already shown by an earlier outcome (a trap that stayed
// armed and was touched during the first outcome's animation) is not replaced or covered; the
// ending counts as an outcome that shows.
bool outcomeShown(StageController& c) {
  Clip* gover = c.child("gover");
  Clip* sc = c.childIfAny("sc");  // stage 25 has no clear panel
  return c.endingShown || (gover && gover->currentFrame() != 1) || (sc && sc->currentFrame() != 1);
}

// Failure kinds are the frames 2..22 of the fail panel host.
constexpr int kFailureKinds = 21;
}  // namespace

FailureClip::Config FailureClip::readParams(ParamSet& p) {
  Config c;
  c.anim = TimedAnim::readParams(p);
  c.kind = p.integer("kind", 1, 1, kFailureKinds);
  if (!p.has("kind")) p.reader().fail("kind", "needed: the failure kind (1..21)");
  return c;
}

FailureClip::FailureClip(const ClipInit& init) : FailureClip(init, readInit<FailureClip>(init)) {}
FailureClip::FailureClip(const ClipInit& init, Config c)
    : TimedAnim(init, std::move(c.anim)), kind_(c.kind) {}

void FailureClip::atFrame(int frame) {
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  stopIfDue(frame);
  StageController* c = controllerOf(*this);
  if (!c || outcomeShown(*c)) return;
  if (Clip* gover = c->child("gover")) gover->gotoAndStop(kind_ + 1);
}

SuccessClip::SuccessClip(const ClipInit& init) : TimedAnim(init) {}

void SuccessClip::atFrame(int frame) {
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  stopIfDue(frame);
  StageController* c = controllerOf(*this);
  if (!c || outcomeShown(*c)) return;
  if (Clip* sc = c->child("sc")) sc->gotoAndStop(2);
}

}  // namespace pel
