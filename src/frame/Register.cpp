#include "Register.h"

#include "PressButton.h"
#include "RootTimeline.h"
#include "ShellClip.h"
#include "StartupClip.h"
#include "StopClip.h"
#include "platform/ClipFactory.h"

namespace pel {

void registerGame(ClipFactory& f) {
  f.add<RootTimeline>("RootTimeline");
  f.add<StartupClip>("StartupClip");
  f.add<ShellClip>("ShellClip");
  f.add<StopClip>("StopClip");
  f.add<PressButton>("PressButton");
}

}  // namespace pel
