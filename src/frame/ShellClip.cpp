/*
 * Keeps what surrounds the screens going: the banner, the looping music and the mark shown at a
 * touch. Frame 1 switches it on and frame 2 switches banner and music off; the fail panel uses
 * these two frames to silence the game and bring it back. In between, device events stop and
 * restart the music through Pause() and unPause(), which share `bgm_channel`: null means that
 * nothing is playing.
 */
#include "ShellClip.h"

#include "Common.h"

namespace pel {

namespace {
constexpr int kMusicLoops = 10;
}

ShellClip::ShellClip(const ClipInit& init) : Clip(init) {
  script(1, &ShellClip::frame1);
  script(2, &ShellClip::frame2);
  // Above every screen, yet never the target of a touch.
  setTouchTransparent(true);
}

void ShellClip::frame1() {
  stop();
  Services& sv = services(*this);
  sh = sv.device->screenHeight();
  sw = sv.device->screenWidth();
  const GameSettings& st = settings(*this);
  switch (deviceOs(*this)) {
    case Os::Android:
      sv.ads->bannerInit(st.ads.android.banner, BannerSize::SmartPortrait);
      break;
    case Os::Ios:
      sv.ads->bannerInit(st.ads.ios.banner, BannerSize::SmartPortrait);
      break;
    case Os::Other:
      break;
  }
  sv.ads->bannerLoad();
  on(sv.ads, EventKind::AdLoaded, &ShellClip::onAdLoaded);
  appid = applicationId(*this);
  so = &openSave(*this);
  bgm = rt().content().music;
  // Reads the mute setting through `so`, so the save record has to be open by now.
  SoundSwich();
  on(sv.device, EventKind::Deactivate, &ShellClip::onDeactivate);
  on(sv.device, EventKind::Activate, &ShellClip::onActivate);
  // A channel that is already there is kept, so a second one never plays over it.
  if (!bgm_channel) bgm_channel = sv.sound->playMusic(bgm, 0, kMusicLoops);
  on(bgm_channel, EventKind::SoundComplete, &ShellClip::rePlayBGM);
  setTouchPointMode(*this);
  on(&rt().stage(), EventKind::TouchEnd, &ShellClip::onTouchBegin);
}

void ShellClip::frame2() {
  stop();
  Services& sv = services(*this);
  off(sv.ads, EventKind::AdLoaded, &ShellClip::onAdLoaded);
  sv.ads->bannerDispose();
  // With the device listeners gone, returning to the app cannot start the music while the shell is
  // off.
  moff();
  if (bgm_channel) {
    off(bgm_channel, EventKind::SoundComplete, &ShellClip::rePlayBGM);
    sv.sound->stop(bgm_channel);
  }
  bgm_channel = nullptr;
  bgm.clear();
  on(&rt().stage(), EventKind::TouchEnd, &ShellClip::onTouchBegin);
}

void ShellClip::onAdLoaded(const Event& ev) {
  // Interstitials and rewarded videos report through the same service and must not move the
  // banner.
  if (ev.adType != AdType::Banner) return;
  // The screen may have changed size while the banner loaded: it is placed by the size the
  // screen has now (the ad service keeps it there through later changes).
  Services& sv = services(*this);
  sh = sv.device->screenHeight();
  sw = sv.device->screenWidth();
  AdService* ads = sv.ads;
  // Centred at the bottom edge: a 320 x 50 banner on a 720 x 1280 screen goes to x = 360 - 160 =
  // 200, y = 1230.
  ads->bannerPlace(sw / 2.0 - ads->bannerWidth() / 2, sh - ads->bannerHeight());
}

// `sound` true means muted: a stored "soundd" sets the volume to 0, otherwise it is 0.4.
void ShellClip::SoundSwich() {
  sound = so && so->getBool("soundd");
  services(*this).sound->setVolume(sound ? 0 : 0.4);
}

void ShellClip::moff() {
  Device* d = services(*this).device;
  off(d, EventKind::Deactivate, &ShellClip::onDeactivate);
  off(d, EventKind::Activate, &ShellClip::onActivate);
}

void ShellClip::onDeactivate() {
  Pause();
}
void ShellClip::onActivate() {
  unPause();
}

void ShellClip::Pause() {
  if (!bgm_channel) return;
  // Detached before the stop, so that stopping cannot set off rePlayBGM().
  off(bgm_channel, EventKind::SoundComplete, &ShellClip::rePlayBGM);
  services(*this).sound->stop(bgm_channel);
  bgm_channel = nullptr;
}

void ShellClip::startMusic() {
  // frame2() empties `bgm`, and nothing plays until frame1() fills it again.
  if (bgm.empty()) return;
  bgm_channel = services(*this).sound->playMusic(bgm, 0, kMusicLoops);
  on(bgm_channel, EventKind::SoundComplete, &ShellClip::rePlayBGM);
}

void ShellClip::unPause() {
  // A stale channel (activate without a deactivate first) is stopped so only one plays.
  Pause();
  startMusic();
}

// Starts the next round when the loops run out, which keeps the music endless.
void ShellClip::rePlayBGM() {
  unPause();
}

void ShellClip::onTouchBegin(const Event& ev) {
  Clip* pointMc = child("pointMc");
  if (!pointMc) return;
  pointMc->setY(ev.stageY);
  pointMc->setX(ev.stageX);
  // Starts the mark's animation afresh, even if the last one is still running.
  pointMc->gotoAndPlay(2);
}

bool ShellClip::field(std::string_view name, std::string& out) const {
  if (name == "sw") return reportField(out, sw);
  if (name == "sh") return reportField(out, sh);
  if (name == "sound") return reportField(out, sound);
  if (name == "bgm") {
    out = bgm;
    return true;
  }
  return false;
}

}  // namespace pel
