#include "EndingSequence.h"

#include "frame/Common.h"

namespace pel {

namespace {
constexpr int kJingleFrame = 66;
}

EndingSequence::EndingSequence(const ClipInit& init) : Clip(init) {
  script(kJingleFrame, &EndingSequence::jingleFrame);
  script(totalFrames(), &EndingSequence::lastFrame);
}

void EndingSequence::ClickSound() {
  playSound(*this, "endSE");
}

void EndingSequence::jingleFrame() {
  ClickSound();
}

void EndingSequence::lastFrame() {
  stop();
  Clip* r = root();
  // The shell is on every frame from "home" to "end"; content without it is logged by child()
  // and the way home still works.
  if (Clip* bgmc = r->child("bgmc")) bgmc->gotoAndStop(1);
  r->gotoAndStop("home");
}

}  // namespace pel
