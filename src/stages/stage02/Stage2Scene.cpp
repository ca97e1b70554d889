/*
 * Decides the stage from touches on two seats: each seat has its own handler, and both pass their
 * seat to seatTouched with the two flags swapped.
 */
#include "Stage2Scene.h"

namespace pel {

Stage2Scene::Stage2Scene(const ClipInit& init) : StageScene(init) {}

void Stage2Scene::armGoal() {
  on(child("dBox"), EventKind::TouchEnd, &Stage2Scene::dBoxTouchEnd);
  on(child("dBox2"), EventKind::TouchEnd, &Stage2Scene::dBox2TouchEnd);
}

void Stage2Scene::disarmGoal() {
  off(child("dBox"), EventKind::TouchEnd, &Stage2Scene::dBoxTouchEnd);
  off(child("dBox2"), EventKind::TouchEnd, &Stage2Scene::dBox2TouchEnd);
}

void Stage2Scene::dBoxTouchEnd(const Event&) {
  seatTouched("dBox", "cflag", "bflag");
}
void Stage2Scene::dBox2TouchEnd(const Event&) {
  seatTouched("dBox2", "bflag", "cflag");
}

// The other seat's flag is tested first, so it wins if both are set. With only bflag set, dBox2
// goes to frame 4, while dBox matches neither branch and play goes on.
void Stage2Scene::seatTouched(const char* seat, const char* otherFlag, const char* ownFlag) {
  Clip* s = child(seat);
  if (flag(otherFlag)) {
    if (s) s->gotoAndStop(4);
    Reset();
  } else if (!flag(ownFlag)) {
    if (s) s->gotoAndStop(3);
    if (Clip* am = child("am")) am->gotoAndStop(2);
    Reset();
  }
}

}  // namespace pel
