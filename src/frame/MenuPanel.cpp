/*
 * Runs a two-frame panel: frame 1 is closed and waits for a rewarded video, frame 2 is open with
 * its buttons armed. The ad event sets jflag, and a per-tick handler turns that flag into the look
 * and the click handler of the hint button. Close, home, retry and a delivered reward call reSet
 * first, which undoes volume and listeners, and then move a timeline.
 */
#include "MenuPanel.h"

#include "Common.h"
#include "SceneContract.h"
#include "ShellClip.h"

namespace pel {

MenuPanel::MenuPanel(const ClipInit& init) : Clip(init) {
  script(1, &MenuPanel::frame1);
  script(2, &MenuPanel::frame2);
}

void MenuPanel::frame1() {
  stop();
  jflag = false;
  if (const auto* units = adUnits(*this)) services(*this).ads->rewardedLoad(units->rewarded);
  on(services(*this).ads, EventKind::AdLoaded, &MenuPanel::onAdLoaded);
}

void MenuPanel::onAdLoaded(const Event& ev) {
  if (ev.adType == AdType::RewardedVideo) jflag = services(*this).ads->rewardedReady();
}

void MenuPanel::frame2() {
  stop();
  so = &openSave(*this);
  appid = applicationId(*this);
  parentObject = parent();
  sound = so->getBool("soundd");
  // While `soundd` is false the open panel sets the volume to 0 and reSet sets it to 0.4; while it
  // is true neither touches the volume.
  if (!sound) services(*this).sound->setVolume(0);
  on(&rt().frameTick(), EventKind::EnterFrame, &MenuPanel::moveStage);
  on(services(*this).ads, EventKind::Reward, &MenuPanel::onDeliverReward);
  if (Clip* myu = child("myuBtn")) myu->gotoAndStop(sound ? 2 : 1);
  on(child("myuBtn"), EventKind::TouchEnd, &MenuPanel::myuBtnClick);
  on(child("closeBtn"), EventKind::TouchEnd, &MenuPanel::closeBtnClick);
  on(child("home"), EventKind::TouchEnd, &MenuPanel::homeClick);
  on(child("reBtn"), EventKind::TouchEnd, &MenuPanel::reBtnClick);
}

void MenuPanel::moveStage() {
  Clip* hintBtn = child("hintBtn");
  if (!hintBtn) return;
  if (jflag) {
    hintBtn->setAlpha(1);
    on(hintBtn, EventKind::Click, &MenuPanel::hintBtnClick);
  } else {
    hintBtn->setAlpha(0.3);
  }
}

void MenuPanel::hintBtnClick() {
  services(*this).ads->rewardedShow();
}

void MenuPanel::onDeliverReward() {
  if (Clip* hint = root()->child("hint")) hint->gotoAndStop(2);
  reSet();
  gotoAndStop(1);
}

void MenuPanel::ClickSound() {
  playSound(*this, "ClickSE");
}

// Flips the stored flag but leaves the old value in `sound`: a stored false is saved as true and
// the button goes to frame 2, the same frame that frame2 picks for true.
void MenuPanel::myuBtnClick() {
  ClickSound();
  sound = so->getBool("soundd");
  auto* shell = dynamic_cast<ShellClip*>(root()->child("bgmc"));
  Clip* myu = child("myuBtn");
  so->setBool("soundd", !sound);
  so->flush();
  if (myu) myu->gotoAndStop(sound ? 1 : 2);
  if (shell) shell->SoundSwich();
}

// reSet goes first: frame 1 listens for AdLoaded again, and a later reSet would take that listener
// away.
void MenuPanel::closeBtnClick() {
  reSet();
  gotoAndStop(1);
}

void MenuPanel::homeClick() {
  reSet();
  root()->gotoAndStop("home");
}

void MenuPanel::reBtnClick() {
  reSet();
  Clip* game = root()->child("game");
  if (auto* bg = game ? dynamic_cast<SceneContract*>(game->child("bg")) : nullptr) bg->Reset();
  if (game) game->gotoAndStop(1);
  gotoAndStop(1);
}

// Reads the flag again, since myuBtnClick may have changed it while the panel was open. `so` is
// null until frame 2 has run.
void MenuPanel::reSet() {
  sound = so && so->getBool("soundd");
  if (!sound) services(*this).sound->setVolume(0.4);
  off(child("home"), EventKind::TouchEnd, &MenuPanel::homeClick);
  off(child("closeBtn"), EventKind::TouchEnd, &MenuPanel::closeBtnClick);
  off(child("reBtn"), EventKind::TouchEnd, &MenuPanel::reBtnClick);
  off(child("hintBtn"), EventKind::Click, &MenuPanel::hintBtnClick);
  off(services(*this).ads, EventKind::AdLoaded, &MenuPanel::onAdLoaded);
  off(services(*this).ads, EventKind::Reward, &MenuPanel::onDeliverReward);
  off(&rt().frameTick(), EventKind::EnterFrame, &MenuPanel::moveStage);
}

bool MenuPanel::field(std::string_view name, std::string& out) const {
  if (name == "jflag") return reportField(out, jflag);
  if (name == "sound") return reportField(out, sound);
  return false;
}

}  // namespace pel
