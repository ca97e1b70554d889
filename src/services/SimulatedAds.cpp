#include "services/SimulatedAds.h"

#include <algorithm>
#include <cmath>

#include "runtime/Canvas.h"

namespace pel {

SimulatedAds::SimulatedAds(EventSink& sink, const Settings& settings, Log* log)
    : sink_(sink), settings_(settings), log_(log) {}

void SimulatedAds::initialize(std::string_view appId) {
  initialized_ = true;
  appId_ = std::string(appId);
}

void SimulatedAds::setScreenSize(int w, int h) {
  screenW_ = std::max(0, w);
  screenH_ = std::max(0, h);
}

void SimulatedAds::startLoad(AdType type, const char* what) {
  if (!initialized_) {
    if (!warnedUninitialized_ && log_)
      log_->warn(std::string("ads: ") + what +
                 " before the ad service was initialised; nothing is loaded");
    warnedUninitialized_ = true;
    return;
  }
  // A load already on its way is not started twice.
  if (pendingFrames_[index(type)] < 0)
    pendingFrames_[index(type)] = std::max(0, settings_.ads.loadFrames);
  if (pendingFrames_[index(type)] == 0) finishLoad(type);
}

void SimulatedAds::finishLoad(AdType type) {
  pendingFrames_[index(type)] = -1;
  bool ok = outcome_[index(type)].value_or(settings_.ads.fill);
  if (!ok) return;  // no fill: the ad simply never arrives
  switch (type) {
    case AdType::Banner:
      bannerLoaded_ = true;
      break;
    case AdType::RewardedVideo:
      rewardedReady_ = true;
      break;
    case AdType::Interstitial:
      interstitialReady_ = true;
      break;
  }
  Event ev;
  ev.kind = EventKind::AdLoaded;
  ev.adType = type;
  sink_.post(this, ev);
}

void SimulatedAds::onFrame() {
  for (AdType t : {AdType::Banner, AdType::RewardedVideo, AdType::Interstitial}) {
    int& left = pendingFrames_[index(t)];
    if (left > 0 && --left == 0) finishLoad(t);
  }
  if (showing_ == AdType::RewardedVideo && !rewardGiven_) {
    if (++videoElapsed_ >= settings_.ads.videoFrames) {
      rewardGiven_ = true;
      Event ev;
      ev.kind = EventKind::Reward;
      ev.adType = AdType::RewardedVideo;
      sink_.post(this, ev);
    }
  }
}

void SimulatedAds::setNextOutcome(AdType type, bool ok) {
  outcome_[index(type)] = ok;
}

void SimulatedAds::completePending(AdType type) {
  if (pendingFrames_[index(type)] >= 0) finishLoad(type);
}

// ---- banner

void SimulatedAds::bannerInit(std::string_view unit, BannerSize) {
  bannerUnit_ = std::string(unit);
  bannerInited_ = true;
  bannerLoaded_ = false;
  bannerDisposed_ = false;
  bannerX_ = bannerY_ = 0;
  pendingFrames_[index(AdType::Banner)] = -1;
}

void SimulatedAds::bannerLoad() {
  if (!bannerInited_ || bannerDisposed_) {
    if (log_) log_->warn("ads: banner load without a banner (bannerInit first)");
    return;
  }
  startLoad(AdType::Banner, "banner load");
}

void SimulatedAds::bannerDispose() {
  bannerLoaded_ = false;
  bannerDisposed_ = true;
  bannerInited_ = false;
  pendingFrames_[index(AdType::Banner)] = -1;
}

void SimulatedAds::bannerPlace(double x, double y) {
  bannerX_ = x;
  bannerY_ = y;
}

double SimulatedAds::bannerWidth() const {
  return screenW_;
}

double SimulatedAds::bannerHeight() const {
  // The smart portrait banner: full width, 50 units high on a 320-wide screen.
  return std::max(50.0, std::round(screenW_ * 50.0 / 320.0));
}

Rect SimulatedAds::bannerRect() const {
  return Rect::of(bannerX_, bannerY_, bannerWidth(), bannerHeight());
}

// ---- full-screen ads

void SimulatedAds::rewardedLoad(std::string_view unit) {
  rewardedUnit_ = std::string(unit);
  startLoad(AdType::RewardedVideo, "rewarded video load");
}

void SimulatedAds::rewardedShow() {
  ++showRequests_[index(AdType::RewardedVideo)];
  if (!rewardedReady_ || showing_) return;
  rewardedReady_ = false;
  showing_ = AdType::RewardedVideo;
  videoElapsed_ = 0;
  rewardGiven_ = false;
}

void SimulatedAds::interstitialInit(std::string_view unit) {
  interstitialUnit_ = std::string(unit);
}

void SimulatedAds::interstitialLoad() {
  startLoad(AdType::Interstitial, "interstitial load");
}

void SimulatedAds::interstitialShow() {
  ++showRequests_[index(AdType::Interstitial)];
  if (!interstitialReady_ || showing_) return;
  interstitialReady_ = false;
  showing_ = AdType::Interstitial;
  videoElapsed_ = 0;
  rewardGiven_ = false;
}

void SimulatedAds::watchToEnd() {
  if (!showing_) return;
  if (showing_ == AdType::RewardedVideo && !rewardGiven_) {
    rewardGiven_ = true;
    Event ev;
    ev.kind = EventKind::Reward;
    ev.adType = AdType::RewardedVideo;
    sink_.post(this, ev);
  }
  close();
}

void SimulatedAds::closeEarly() {
  close();
}

void SimulatedAds::close() {
  showing_.reset();
  videoElapsed_ = 0;
}

int SimulatedAds::videoFramesLeft() const {
  if (showing_ != AdType::RewardedVideo || rewardGiven_) return 0;
  return std::max(0, settings_.ads.videoFrames - videoElapsed_);
}

Rect SimulatedAds::closeButton() const {
  double size = std::max(44.0, std::min(screenW_, screenH_) / 10.0);
  double margin = size / 4;
  return Rect::of(screenW_ - size - margin, margin, size, size);
}

// ---- drawing and touches

void SimulatedAds::draw(Canvas& canvas) {
  if (screenW_ == 0 && screenH_ == 0) setScreenSize(canvas.width(), canvas.height());
  if (bannerShown()) {
    Rect r = bannerRect();
    canvas.fillRect(r, 0xdcdcdcff);
    canvas.fillRect(Rect::of(r.x, r.y, r.w, 1), 0x9a9a9aff);
    double text = std::max(10.0, r.h * 0.3);
    canvas.drawText("広告", r.x + 6, r.y + r.h * 0.15, text, 0x444444ff, false);
    canvas.drawText(bannerUnit_, r.x + 6, r.y + r.h * 0.15 + text * 1.2, text * 0.7, 0x666666ff,
                    false);
  }
  if (!showing_) return;
  double w = screenW_, h = screenH_;
  canvas.fillRect(Rect::of(0, 0, w, h), 0x101014f0);
  double big = std::max(20.0, std::min(w, h) / 12);
  bool video = showing_ == AdType::RewardedVideo;
  canvas.drawText(video ? "動画広告" : "広告", w / 2, h / 2 - big * 1.5, big, 0xffffffff, true);
  if (video) {
    int fps = std::max(1, settings_.fps);
    int left = videoFramesLeft();
    int seconds = (left + fps - 1) / fps;
    canvas.drawText(left > 0 ? std::to_string(seconds) : "報酬を獲得しました", w / 2,
                    h / 2 + big * 0.2, big * 0.8, 0xccccccff, true);
  }
  Rect c = closeButton();
  canvas.fillRect(c, 0x505058ff);
  canvas.drawText("×", c.centerX(), c.y + c.h * 0.15, c.h * 0.7, 0xffffffff, true);
}

bool SimulatedAds::pointer(Phase phase, double sx, double sy) {
  if (showing_) {
    // Before the end of a video this closes without a reward.
    if (phase == Phase::Up && closeButton().contains(sx, sy)) close();
    return true;  // nothing under a full-screen ad can be touched
  }
  return bannerShown() && bannerRect().contains(sx, sy);
}

}  // namespace pel
