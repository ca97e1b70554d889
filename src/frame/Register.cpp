#include "Register.h"

#include "MenuPanel.h"
#include "PanButton.h"
#include "Panels.h"
#include "PressButton.h"
#include "RootTimeline.h"
#include "ShellClip.h"
#include "StageController.h"
#include "StartupClip.h"
#include "StopClip.h"
#include "runtime/ClipFactory.h"

namespace pel {

void registerFrame(ClipFactory& f) {
  f.add<RootTimeline>("RootTimeline");
  f.add<StartupClip>("StartupClip");
  f.add<ShellClip>("ShellClip");
  f.add<StopClip>("StopClip");
  f.add<PressButton>("PressButton");
  f.add<StageController>("StageController");
  f.add<IntroClip>("IntroClip");
  f.add<PanButton>("PanButton");
  f.add<ItemWindow>("ItemWindow");
  f.add<MenuPanel>("MenuPanel");
  f.add<HintPanel>("HintPanel");
  f.add<TutorialPanel>("TutorialPanel");
  f.add<InterstitialClip>("InterstitialClip");
  f.add<FailPanel>("FailPanel");
  f.add<ClearPanel>("ClearPanel");
  f.add<ReviewPrompt>("ReviewPrompt");
}

}  // namespace pel
