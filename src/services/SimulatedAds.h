#pragma once

#include <array>
#include <optional>
#include <string>

#include "runtime/Geometry.h"
#include "runtime/Services.h"
#include "services/OverlayPainter.h"
#include "services/Settings.h"

namespace pel {

// An ad service that behaves like the mobile one without a network: loads take
// `ads.loadFrames` frames and succeed when `ads.fill` is on. The ads look like the ones a
// player meets: the banner is a card for an app with a small 広告 mark and an install button;
// a full-screen ad covers the screen with the app's card and a countdown, after which a close
// button shows (a rewarded video: when the reward is earned, with a line saying so; an
// interstitial: after a few seconds).
class SimulatedAds : public AdService, public Overlay, public FrameClient {
 public:
  SimulatedAds(EventSink& sink, const Settings& settings, Log* log);

  // AdService
  void initialize(std::string_view appId) override;
  bool initialized() const override { return initialized_; }
  void bannerInit(std::string_view unit, BannerSize size) override;
  void bannerLoad() override;
  void bannerDispose() override;
  void bannerPlace(double x, double y) override;
  double bannerWidth() const override;
  double bannerHeight() const override;
  void rewardedLoad(std::string_view unit) override;
  bool rewardedReady() const override { return rewardedReady_; }
  void rewardedShow() override;
  void interstitialInit(std::string_view unit) override;
  void interstitialLoad() override;
  bool interstitialLoaded() const override { return interstitialReady_; }
  void interstitialShow() override;

  // Overlay (screen pixels)
  void draw(Canvas& canvas) override;
  bool pointer(Phase phase, double sx, double sy) override;

  // FrameClient
  void onFrame() override;

  void setScreenSize(int w, int h);
  // `visible`: the part of the screen the game shows (the stage's box in a wider or taller
  // window); the banner spans its width and keeps to its bottom.
  void setScreenSize(int w, int h, const Rect& visible);

  // For the test driver.
  // The outcome of the pending and every later load of that type (instead of `ads.fill`).
  void setNextOutcome(AdType type, bool ok);
  // Finishes the pending load of that type now.
  void completePending(AdType type);
  bool fullscreenShowing() const { return showing_.has_value(); }
  AdType fullscreenType() const { return showing_.value_or(AdType::Banner); }
  // A rewarded video plays to its end (Reward, then it closes); an interstitial closes.
  void watchToEnd();
  // The full-screen ad closes now; no reward unless it was already earned.
  void closeEarly();
  int showRequests(AdType type) const { return showRequests_[index(type)]; }
  bool bannerShown() const { return initialized_ && bannerLoaded_ && !bannerDisposed_; }
  Rect bannerRect() const;
  const std::string& appId() const { return appId_; }
  const std::string& bannerUnit() const { return bannerUnit_; }
  const std::string& rewardedUnit() const { return rewardedUnit_; }
  const std::string& interstitialUnit() const { return interstitialUnit_; }
  // Frames left of the showing video (0 once the reward is earned).
  int videoFramesLeft() const;

 private:
  static std::size_t index(AdType t) { return static_cast<std::size_t>(t); }
  void startLoad(AdType type, const char* what);
  void finishLoad(AdType type);
  void close();
  // Screen pixels per unit of a 640-unit-wide phone screen.
  double unit() const;
  Rect closeButton() const;
  // Frames from the start of the full-screen ad to its close button.
  int closeDelayFrames() const;
  bool closable() const;
  void drawBanner();
  void drawFullscreen();

  static constexpr int kInterstitialCloseSeconds = 3;
  void placeBanner();

  EventSink& sink_;
  const Settings& settings_;
  Log* log_;
  bool initialized_ = false;
  bool warnedUninitialized_ = false;
  std::string appId_;
  int screenW_ = 0, screenH_ = 0;
  Rect visible_;

  std::array<int, 3> pendingFrames_{-1, -1, -1};  // frames left of a pending load, -1 none
  std::array<std::optional<bool>, 3> outcome_{};
  std::array<int, 3> showRequests_{0, 0, 0};

  std::string bannerUnit_;
  bool bannerInited_ = false, bannerLoaded_ = false, bannerDisposed_ = false;
  double bannerX_ = 0, bannerY_ = 0;
  // Where the game placed it: its centre from the screen's centre, its bottom from the bottom.
  bool bannerPlaced_ = false;
  double bannerFromCentre_ = 0, bannerFromBottom_ = 0;

  std::string rewardedUnit_;
  bool rewardedReady_ = false;
  std::string interstitialUnit_;
  bool interstitialReady_ = false;

  std::optional<AdType> showing_;
  int videoElapsed_ = 0;  // frames the full-screen ad has shown
  bool rewardGiven_ = false;
  bool closePressed_ = false;  // the touch now down went down on the close button
  OverlayPainter paint_;
};

}  // namespace pel
