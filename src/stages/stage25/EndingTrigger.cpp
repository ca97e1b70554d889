/*
 * Ends stage 25 with two clips: one saves the ending on its frame 2, the other sends the root on
 * when its animation finishes.
 */
#include "EndingTrigger.h"

#include "frame/Common.h"
#include "frame/SceneContract.h"
#include "frame/StageController.h"

namespace pel {

EndingTrigger::EndingTrigger(const ClipInit& init) : RoleClip(init) {
  Config c = readInit<EndingTrigger>(init);
  watch(1);
  watch(2);
  useAt(c.at);
}

void EndingTrigger::entered(int frame) {
  stop();
  if (frame != 2) return;
  if (StageController* c = controllerOf(*this)) c->endingShown = true;
  if (Clip* bgmc = root()->child("bgmc")) bgmc->gotoAndStop(2);
  SaveData& so = openSave(*this);
  so.setBool("endf", true);
  so.flush();
}

void EndingLeadIn::atFrame(int frame) {
  // The base class handles each frame but the last, which is handled here instead.
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  stop();
  root()->gotoAndStop("end");
}

}  // namespace pel
