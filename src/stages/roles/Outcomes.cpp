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

// Another outcome under way in the controller's subtree: a failure playing out or a success
// animation (which stands only in the goal's success frame).
bool underWay(const Clip& c, const Clip& self) {
  for (std::size_t i = 0; i < c.childCount(); ++i) {
    const Clip* k = c.childAt(i);
    if (k == &self || k->isRemoved()) continue;
    if (auto* f = dynamic_cast<const FailureClip*>(k); f && f->playsOut()) return true;
    if (dynamic_cast<const SuccessClip*>(k)) return true;
    if (underWay(*k, self)) return true;
  }
  return false;
}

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
    : TimedAnim(init, std::move(c.anim)), kind_(c.kind) {
  // A failure that stands idle on frame 1 (stage 9's boy) starts when it is played from 2.
  if (totalFrames() >= 2) watch(2);
}

void FailureClip::begin(int frame) {
  StageController* c = controllerOf(*this);
  if (!c || !(outcomeShown(*c) || underWay(*c, *this))) {
    state_ = State::Playing;
    return;
  }
  // Held back: what it would have changed goes back as it was. One that stood idle in the
  // scene (played from frame 2) stands there again; otherwise its host (the trap, the target)
  // returns to the frame it showed, which takes this clip away: playing or not as it was,
  // except that one which played into this frame by itself stops on the frame before (played
  // on, it would come back here), and its touches, spent, are not armed again. A scene is never
  // sent back.
  state_ = State::HeldBack;
  if (frame > 1) {
    gotoAndStop(1);
    return;
  }
  Clip* host = parent();
  if (host && !dynamic_cast<SceneContract*>(host) && host->previousFrame() > 0 &&
      host->previousFrame() != host->currentFrame()) {
    if (host->playedBefore() && !host->playedHere())
      host->gotoAndPlay(host->previousFrame());
    else
      host->gotoAndStop(host->previousFrame());
    if (auto* k = dynamic_cast<TouchKeeper*>(host)) k->disarmTouches();
  }
  if (isRemoved()) return;
  stop();  // a host that could not go back: this clip stays, unseen and still
  setVisible(false);
}

void FailureClip::atFrame(int frame) {
  if (frame != last())
    TimedAnim::atFrame(frame);
  else
    stopIfDue(frame);
  if (state_ == State::Idle && (frame > 1 || isPlaying())) begin(frame);
  if (frame != last() || state_ != State::Playing) return;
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
