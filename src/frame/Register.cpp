/*
 * Ties string names to the C++ clip classes of the frame in the ClipFactory it is given.
 */
#include "Register.h"

#include "MenuPanel.h"
#include "PanButton.h"
#include "Panels.h"
#include "PressButton.h"
#include "Roles.h"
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
  // addRole is used here for the stage controller and for the two panels that have a static
  // readParams, HintPanel and ClearPanel.
  addRole<StageController>(f, "StageController");
  f.add<IntroClip>("IntroClip");
  f.add<PanButton>("PanButton");
  f.add<ItemWindow>("ItemWindow");
  f.add<MenuPanel>("MenuPanel");
  addRole<HintPanel>(f, "HintPanel");
  f.add<TutorialPanel>("TutorialPanel");
  f.add<InterstitialClip>("InterstitialClip");
  f.add<FailPanel>("FailPanel");
  addRole<ClearPanel>(f, "ClearPanel");
  f.add<ReviewPrompt>("ReviewPrompt");
}

}  // namespace pel
