/*
 * Runs the panels laid over a stage: hints, tutorial, failure, clear and the review prompt. Frame
 * scripts do the setup when the timeline reaches them, and button handlers do the leaving, taking
 * the listeners off on the way. One clip hands over to another by sending it to a frame: the fail
 * panel opens the root's hint, and the clear panel opens the review prompt, which later gives it
 * its buttons back. What must outlast the launch goes into the save record and is flushed at once;
 * the tally of fail panels lives on the root instead.
 */
#include "Panels.h"

#include "Common.h"
#include "RootTimeline.h"
#include "StageController.h"

namespace pel {

// ---- HintPanel

HintPanel::HintPanel(const ClipInit& init) : Clip(init) {
  script(1, &HintPanel::frame1);
  script(2, &HintPanel::frame2);
}

void HintPanel::readParams(ParamSet& p) {
  (void)p.text("key", "");
  (void)p.choice("closeOn", "click", {"click", "touchEnd"});
}

// Both on() and off() for the close button ask here, because a listener only goes when it is taken
// off under the kind it was attached with.
EventKind HintPanel::closeKind() const {
  return strParam("closeOn", "click") == "touchEnd" ? EventKind::TouchEnd : EventKind::Click;
}

void HintPanel::frame1() {
  stop();
}

void HintPanel::frame2() {
  stop();
  const std::string key = strParam("key", "");
  // A panel without a key leaves the save record alone and `bun` on whatever frame it has.
  if (!key.empty()) {
    SaveData& so = openSave(*this);
    hint = so.getInt(key);
    Clip* bun = child("bun");
    // The stored number counts views and stops at 2: 0 shows frame 1 and saves 1, 1 shows frame 2
    // and saves 2, 2 shows frame 3 and stays 2.
    if (hint < 1) {
      if (bun) bun->gotoAndStop(1);
      ++hint;
    } else if (hint == 1) {
      if (bun) bun->gotoAndStop(2);
      ++hint;
    } else {
      if (bun) bun->gotoAndStop(3);
    }
    so.setInt(key, hint);
    so.flush();
  }
  on(child("closeBtn"), closeKind(), &HintPanel::closeBtnClick);
}

// The listener goes before the return to frame 1, since the next opening runs frame2() and
// attaches it again.
void HintPanel::closeBtnClick() {
  off(child("closeBtn"), closeKind(), &HintPanel::closeBtnClick);
  gotoAndStop(1);
}

bool HintPanel::field(std::string_view name, std::string& out) const {
  if (name == "hint") return reportField(out, hint);
  return false;
}

// ---- TutorialPanel

TutorialPanel::TutorialPanel(const ClipInit& init) : Clip(init) {
  // Tied to the last frame whatever the clip's length, so the buttons answer only after the
  // tutorial has played through.
  script(totalFrames(), &TutorialPanel::lastFrame);
}

void TutorialPanel::lastFrame() {
  stop();
  so = &openSave(*this);
  appid = applicationId(*this);
  parentObject = parent();
  setTouchPointMode(*this);
  on(child("closeBtn"), EventKind::TouchEnd, &TutorialPanel::onTouchEnd);
  on(child("repBtn"), EventKind::TouchEnd, &TutorialPanel::onTouch2End);
}

void TutorialPanel::reSet() {
  off(child("closeBtn"), EventKind::TouchEnd, &TutorialPanel::onTouchEnd);
  off(child("repBtn"), EventKind::TouchEnd, &TutorialPanel::onTouch2End);
}

// `so` is valid here because lastFrame() sets it before it arms the button.
void TutorialPanel::onTouchEnd() {
  reSet();
  so->setBool("ft", true);
  so->flush();
  if (parentObject) parentObject->gotoAndStop(1);
}

// The replay ends in lastFrame() again, which arms both buttons anew; hence they are taken off
// first.
void TutorialPanel::onTouch2End() {
  reSet();
  gotoAndPlay(1);
}

// ---- InterstitialClip

InterstitialClip::InterstitialClip(const ClipInit& init) : Clip(init) {
  script(1, &InterstitialClip::frame1);
}

void InterstitialClip::frame1() {
  stop();
  AdService* ads = services(*this).ads;
  // On an OS without ads adUnits() gives nullptr and the init is skipped.
  if (const auto* units = adUnits(*this)) ads->interstitialInit(units->interstitial);
  // This clip goes away with its fail panel, so the tally is kept on the root, where the next
  // panel finds it.
  if (auto* r = dynamic_cast<RootTimeline*>(root())) ++r->count;
  ads->interstitialLoad();
  on(ads, EventKind::AdLoaded, &InterstitialClip::onAdLoaded);
}

void InterstitialClip::onAdLoaded(const Event& ev) {
  AdService* ads = services(*this).ads;
  auto* r = dynamic_cast<RootTimeline*>(root());
  // Panels one to three leave the count at 1 to 3 and show nothing; at the fourth it is 4, the ad
  // shows and the count returns to 0. If no ad arrives in time the count stays, so the fifth
  // panel, at 5, still qualifies.
  if (ev.adType == AdType::Interstitial && ads->interstitialLoaded() && r && r->count >= 4) {
    ads->interstitialShow();
    r->count = 0;
  }
}

void InterstitialClip::reSet() {
  off(services(*this).ads, EventKind::AdLoaded, &InterstitialClip::onAdLoaded);
}

// ---- FailPanel

FailPanel::FailPanel(const ClipInit& init) : Clip(init) {
  // The entrance is split over the timeline: shell off and video loading at frame 1, the jingle at
  // 10, the save and the buttons at 30.
  script(1, &FailPanel::frame1);
  script(10, &FailPanel::sePlay);
  script(30, &FailPanel::frame30);
}

// Kind 3 gives "fcat3", so each failure kind has its own entry in the save record.
std::string FailPanel::key() const {
  return "fcat" + std::to_string(intParam("kind", 1));
}

void FailPanel::frame1() {
  if (Clip* bgmc = root()->child("bgmc")) bgmc->gotoAndStop(2);
  // The shell comes back however the panel goes: through its own buttons, or taken away with
  // the stage by the menu's home or retry while a failure that kept play live shows it.
  leaveWhenTakenAway();
  jflag = false;
  if (const auto* units = adUnits(*this)) services(*this).ads->rewardedLoad(units->rewarded);
  // Listening starts with the entrance, as the video may be ready before frame 30; `jflag` keeps
  // the answer until moveStage() begins to read it.
  on(services(*this).ads, EventKind::AdLoaded, &FailPanel::onAdLoaded);
}

void FailPanel::sePlay() {
  playSound(*this, "sippaiSE");
}

void FailPanel::frame30() {
  stop();
  so = &openSave(*this);
  fcat = so->getInt(key());
  // Only 0 or 1 is written as 1; a higher stored value is kept.
  if (fcat <= 1) {
    so->setInt(key(), 1);
    so->flush();
  }
  // The controller is two levels up here, while the clear panel has it as its direct parent.
  parentObject = dynamic_cast<StageController*>(ancestor(2));
  on(&rt().frameTick(), EventKind::EnterFrame, &FailPanel::moveStage);
  on(services(*this).ads, EventKind::Reward, &FailPanel::onDeliverReward);
  on(child("beBtn"), EventKind::TouchEnd, &FailPanel::beBtnClick);
  on(child("reBtn"), EventKind::TouchEnd, &FailPanel::reBtnClick);
}

void FailPanel::onAdLoaded(const Event& ev) {
  if (ev.adType == AdType::RewardedVideo) jflag = services(*this).ads->rewardedReady();
}

// Called on every frame tick from frame 30 on, so the hint button follows `jflag` whenever the
// video gets ready: full and armed, or dimmed and dead.
void FailPanel::moveStage() {
  Clip* hintBtn = child("hintBtn");
  if (!hintBtn) return;
  if (jflag) {
    hintBtn->setAlpha(1);
    on(hintBtn, EventKind::TouchEnd, &FailPanel::hintBtnClick);
  } else {
    hintBtn->setAlpha(0.3);
    off(hintBtn, EventKind::TouchEnd, &FailPanel::hintBtnClick);
  }
}

void FailPanel::hintBtnClick() {
  services(*this).ads->rewardedShow();
}

void FailPanel::onDeliverReward() {
  if (Clip* hint = root()->child("hint")) hint->gotoAndStop(2);
}

// Cleaning up comes first, while the panel and its buttons are still in place; the jump to
// "select" then replaces the screen.
void FailPanel::beBtnClick() {
  reSet();
  root()->gotoAndStop("select");
}

void FailPanel::reBtnClick() {
  reSet();
  if (parentObject) parentObject->gotoAndStop(1);
}

void FailPanel::takenAway() {
  reSet();
}

void FailPanel::reSet() {
  // Switched off first, so that leaving by a button does not run this a second time through
  // takenAway().
  leaveWhenTakenAway(false);
  if (Clip* bgmc = root()->child("bgmc")) bgmc->gotoAndStop(1);
  // The buttons come in during the entrance; a panel taken away before that has none yet.
  off(childIfAny("hintBtn"), EventKind::TouchEnd, &FailPanel::hintBtnClick);
  off(childIfAny("beBtn"), EventKind::TouchEnd, &FailPanel::beBtnClick);
  off(childIfAny("reBtn"), EventKind::TouchEnd, &FailPanel::reBtnClick);
  if (auto* inst = childAs<InterstitialClip>("instMc")) inst->reSet();
  off(services(*this).ads, EventKind::AdLoaded, &FailPanel::onAdLoaded);
  off(services(*this).ads, EventKind::Reward, &FailPanel::onDeliverReward);
  off(&rt().frameTick(), EventKind::EnterFrame, &FailPanel::moveStage);
}

bool FailPanel::field(std::string_view name, std::string& out) const {
  if (name == "jflag") return reportField(out, jflag);
  if (name == "fcat") return reportField(out, fcat);
  return false;
}

// ---- ClearPanel

ClearPanel::ClearPanel(const ClipInit& init) : Clip(init) {
  script(1, &ClearPanel::frame1);
  script(2, &ClearPanel::frame2);
}

void ClearPanel::readParams(ParamSet& p) {
  (void)p.integer("stage", 1, 1, 24);
  (void)p.boolean("keepMenu", false);
  (void)p.boolean("touchEndButtons", false);
  (void)p.boolean("review", false);
}

// Covers next and retry only; home is attached and detached as a click in either case.
EventKind ClearPanel::buttonKind() const {
  return boolParam("touchEndButtons") ? EventKind::TouchEnd : EventKind::Click;
}

void ClearPanel::frame1() {
  stop();
}

void ClearPanel::frame2() {
  stop();
  const int n = intParam("stage", 1);
  SaveData& so = openSave(*this);
  parentObject = dynamic_cast<StageController*>(parent());
  // Clearing stage 3 sets "stc4", the entry of the stage that follows.
  so.setBool("stc" + std::to_string(n + 1), true);
  so.flush();
  if (boolParam("review")) {
    reb = so.getBool("reb");
    // Until the prompt has been answered the buttons are hidden, and ReviewPrompt::reSet() brings
    // them back with bon(). Their handlers are attached below all the same.
    if (!reb) {
      boff();
      if (Clip* prompt = parentObject ? parentObject->child("reb") : nullptr)
        prompt->gotoAndStop(2);
    }
  }
  sePlay();
  on(child("nextBtn"), buttonKind(), &ClearPanel::nextBtnClick);
  on(child("reBtn"), buttonKind(), &ClearPanel::reBtnClick);
  on(child("home"), EventKind::Click, &ClearPanel::homeClick);
  if (!boolParam("keepMenu") && parentObject)
    if (Clip* me = parentObject->child("meBtn")) me->setVisible(false);
}

void ClearPanel::sePlay() {
  playSound(*this, "seicouSE");
}

void ClearPanel::nextBtnClick() {
  root()->gotoAndStop("st" + std::to_string(intParam("stage", 1) + 1));
  reSet();
}

void ClearPanel::reBtnClick() {
  if (parentObject) parentObject->gotoAndStop(1);
  reSet();
}

void ClearPanel::homeClick() {
  reSet();
  root()->gotoAndStop("home");
}

void ClearPanel::reSet() {
  off(child("nextBtn"), buttonKind(), &ClearPanel::nextBtnClick);
  off(child("reBtn"), buttonKind(), &ClearPanel::reBtnClick);
  off(child("home"), EventKind::Click, &ClearPanel::homeClick);
}

// Changes visibility only, and skips a button that the panel lacks. The list must match the one in
// boff(), or a button would stay hidden after the prompt.
void ClearPanel::bon() {
  for (const char* n : {"nextBtn", "reBtn", "home", "shBtn"})
    if (Clip* b = child(n)) b->setVisible(true);
}

void ClearPanel::boff() {
  for (const char* n : {"nextBtn", "reBtn", "home", "shBtn"})
    if (Clip* b = child(n)) b->setVisible(false);
}

bool ClearPanel::field(std::string_view name, std::string& out) const {
  if (name == "reb") return reportField(out, reb);
  return false;
}

// ---- ReviewPrompt

ReviewPrompt::ReviewPrompt(const ClipInit& init) : Clip(init) {
  script(1, &ReviewPrompt::frame1);
  script(2, &ReviewPrompt::frame2);
}

void ReviewPrompt::frame1() {
  stop();
}

void ReviewPrompt::frame2() {
  stop();
  so = &openSave(*this);
  parentObject = dynamic_cast<StageController*>(parent());
  on(child("closeBtn"), EventKind::TouchEnd, &ReviewPrompt::closeBtnClick);
  on(child("rebBtn"), EventKind::TouchEnd, &ReviewPrompt::rebBtnClick);
}

void ReviewPrompt::closeBtnClick() {
  reSet();
}
void ReviewPrompt::rebBtnClick() {
  reSet();
}

// Both buttons end here, so either counts as the answer: "reb" is saved and later clears skip the
// prompt. Needs frame2() to have run, as that sets `so`.
void ReviewPrompt::reSet() {
  off(child("rebBtn"), EventKind::TouchEnd, &ReviewPrompt::rebBtnClick);
  off(child("closeBtn"), EventKind::TouchEnd, &ReviewPrompt::closeBtnClick);
  so->setBool("reb", true);
  so->flush();
  if (auto* sc = parentObject ? dynamic_cast<ClearPanel*>(parentObject->child("sc")) : nullptr)
    sc->bon();
  gotoAndStop(1);
}

}  // namespace pel
