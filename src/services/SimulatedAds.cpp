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

// The banner keeps its place against the bottom centre of the stage's box, as the game set it,
// when the screen changes size: a banner placed at the bottom stays at the bottom.
void SimulatedAds::setScreenSize(int w, int h) {
  setScreenSize(w, h, Rect::of(0, 0, std::max(0, w), std::max(0, h)));
}

void SimulatedAds::setScreenSize(int w, int h, const Rect& visible) {
  screenW_ = std::max(0, w);
  screenH_ = std::max(0, h);
  // Stored before placeBanner(), which measures the banner's size and both offsets against it.
  visible_ = visible;
  placeBanner();
}

void SimulatedAds::placeBanner() {
  if (!bannerPlaced_) return;  // at the top left until the game places it
  // Rebuilt from the stored offsets, with the banner's size at the present width. A full-width
  // banner at the bottom of a 640x1138 area (offsets 0 and 0) sits at y 1038; in a 320x569 area it
  // is 50 high and sits at y 519.
  bannerX_ = visible_.centerX() + bannerFromCentre_ - bannerWidth() / 2;
  bannerY_ = visible_.bottom() - bannerFromBottom_ - bannerHeight();
}

void SimulatedAds::startLoad(AdType type, const char* what) {
  if (!initialized_) {
    // Logged once per service, however many loads come too early; the load itself is dropped, not
    // kept for after initialize().
    if (!warnedUninitialized_ && log_)
      log_->warn(std::string("ads: ") + what +
                 " before the ad service was initialised; nothing is loaded");
    warnedUninitialized_ = true;
    return;
  }
  // A load already on its way is not started twice.
  if (pendingFrames_[index(type)] < 0)
    pendingFrames_[index(type)] = std::max(0, settings_.ads.loadFrames);
  // With `loadFrames` at 0 or below the load ends inside this call, since onFrame() only counts
  // down values above 0.
  if (pendingFrames_[index(type)] == 0) finishLoad(type);
}

void SimulatedAds::finishLoad(AdType type) {
  // Back to "none" before the outcome is looked at, so a load that got no fill can be asked for
  // again.
  pendingFrames_[index(type)] = -1;
  // An outcome set by setNextOutcome() wins over the settings and is not used up here.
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
  // Posted after the ready flag is set, so a listener that shows the ad straight away finds it
  // ready.
  Event ev;
  ev.kind = EventKind::AdLoaded;
  ev.adType = type;
  sink_.post(this, ev);
}

void SimulatedAds::onFrame() {
  for (AdType t : {AdType::Banner, AdType::RewardedVideo, AdType::Interstitial}) {
    int& left = pendingFrames_[index(t)];
    // A load of 2 frames goes 2, 1, 0 and finishes on the second tick. Idle slots hold -1 and are
    // passed over.
    if (left > 0 && --left == 0) finishLoad(t);
  }
  // Counts for both full-screen types, and goes on after the reward until the ad closes.
  if (showing_) ++videoElapsed_;
  if (showing_ == AdType::RewardedVideo && !rewardGiven_) {
    // `rewardGiven_` keeps this to one Reward per showing. The ad stays up afterwards; the reward
    // only makes it closable.
    if (videoElapsed_ >= settings_.ads.videoFrames) {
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
  // With nothing pending this does nothing: no second AdLoaded for an ad that is already there.
  if (pendingFrames_[index(type)] >= 0) finishLoad(type);
}

// ---- banner

void SimulatedAds::bannerInit(std::string_view unit, BannerSize) {
  bannerUnit_ = std::string(unit);
  bannerInited_ = true;
  // A new banner starts unloaded and unplaced, and a load still running for the previous one is
  // dropped, so it can't make this one appear.
  bannerLoaded_ = false;
  bannerDisposed_ = false;
  bannerPlaced_ = false;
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
  // Without this the countdown would run on and post AdLoaded for a banner that is gone.
  pendingFrames_[index(AdType::Banner)] = -1;
}

// The game places the banner on the screen as a phone has it; the screen shows the game in the
// stage's box, so the banner keeps its place against the bottom centre of the screen on that
// box: a banner placed at the bottom of the screen sits on the bottom of the box.
void SimulatedAds::bannerPlace(double x, double y) {
  bannerFromCentre_ = x + bannerWidth() / 2 - screenW_ / 2.0;
  bannerFromBottom_ = screenH_ - (y + bannerHeight());
  bannerPlaced_ = true;
  placeBanner();
}

double SimulatedAds::bannerWidth() const {
  return std::round(visible_.w);
}

double SimulatedAds::bannerHeight() const {
  // The smart portrait banner: full width, 50 units high on a 320-wide screen.
  return std::max(50.0, std::round(bannerWidth() * 50.0 / 320.0));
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
  // Counted before the checks, so showRequests() includes requests that showed nothing.
  ++showRequests_[index(AdType::RewardedVideo)];
  // One full-screen ad at a time: a request during another ad is ignored and the loaded ad stays
  // ready for later.
  if (!rewardedReady_ || showing_) return;
  // Showing uses the ad up; the next show needs a new load.
  rewardedReady_ = false;
  showing_ = AdType::RewardedVideo;
  videoElapsed_ = 0;
  // close() leaves this flag as it was, so it has to be cleared here or a second video would never
  // pay out.
  rewardGiven_ = false;
}

void SimulatedAds::interstitialInit(std::string_view unit) {
  // Only recorded: interstitialLoad() does not depend on it.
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
  // If onFrame() has already paid the reward, this only closes the ad.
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
  closePressed_ = false;
  videoElapsed_ = 0;
}

int SimulatedAds::videoFramesLeft() const {
  // An empty `showing_` also compares unequal to RewardedVideo, so no ad gives 0 too.
  if (showing_ != AdType::RewardedVideo || rewardGiven_) return 0;
  return std::max(0, settings_.ads.videoFrames - videoElapsed_);
}

int SimulatedAds::closeDelayFrames() const {
  if (showing_ == AdType::RewardedVideo) return std::max(1, settings_.ads.videoFrames);
  // At 60 frames a second this is 3 * 60 = 180 frames.
  return kInterstitialCloseSeconds * std::max(1, settings_.fps);
}

bool SimulatedAds::closable() const {
  if (!showing_) return false;
  // The reward, not the elapsed count, opens the close button of a video, so the button can't
  // appear before the reward is posted.
  if (showing_ == AdType::RewardedVideo) return rewardGiven_;
  return videoElapsed_ >= closeDelayFrames();
}

double SimulatedAds::unit() const {
  // The tighter side decides, so the layout fits both ways: 1280x1138 gives min(2, 1) = 1. The
  // floor of 0.25 keeps tiny windows from shrinking it to nothing.
  return std::max(0.25, std::min(screenW_ / 640.0, screenH_ / 1138.0));
}

Rect SimulatedAds::closeButton() const {
  // At least 44 pixels, to stay touchable: at a unit of 0.5 the scaled size would be 36. At
  // 640x1138 the button is 72 wide with its left edge at 640 - 72 - 20 = 548.
  double u = unit(), size = std::max(44.0, 72 * u), margin = 20 * u;
  return Rect::of(screenW_ - size - margin, margin, size, size);
}

// ---- drawing and touches

namespace {

// The advertised app, the same in every simulated ad: an invented puzzle game.
constexpr const char* kAppTitle = "ほしふるパズル";
constexpr Rgba kIconBlue = 0x5b7cfaff, kStarYellow = 0xffd84dff, kWhite = 0xffffffff;
constexpr Rgba kText = 0x202124ff, kTextSoft = 0x5f6368ff, kBadge = 0xffd54aff;
constexpr Rgba kInstallBlue = 0x1a73e8ff, kInstallGreen = 0x34a853ff;

void appIcon(OverlayPainter& p, double x, double y, double s) {
  // All parts are fractions of `s`, so the icon looks the same on the small banner and the large
  // card.
  p.box(Rect::of(x, y, s, s), s * 0.24, kIconBlue);
  p.ellipse(Rect::of(x + s * 0.24, y + s * 0.28, s * 0.52, s * 0.52), kStarYellow);
  p.ellipse(Rect::of(x + s * 0.66, y + s * 0.14, s * 0.14, s * 0.14), kWhite);
  p.ellipse(Rect::of(x + s * 0.16, y + s * 0.68, s * 0.09, s * 0.09), kWhite);
}

// The small mark every ad carries.
void adBadge(OverlayPainter& p, double x, double y, double h) {
  p.box(Rect::of(x, y, h * 1.7, h), h * 0.25, kBadge);
  p.text("広告", x, y + h * 0.14, h * 1.7, h * 0.7, kText, true, OverlayPainter::Align::Center);
}

}  // namespace

void SimulatedAds::drawBanner() {
  Rect r = bannerRect();
  // The card is laid out as on a 320 × 50 banner, scaled to the banner's width: where the
  // banner keeps its least height on a narrow screen, the card sits in its middle, so that it
  // looks the same at every size.
  double h = std::min(r.h, r.w * 50.0 / 320.0), top = r.y + (r.h - h) / 2;
  paint_.box(r, 0, kWhite);
  paint_.box(Rect::of(r.x, r.y, r.w, std::max(1.0, h * 0.02)), 0, 0xdadce0ff);
  adBadge(paint_, r.x + h * 0.06, top + h * 0.08, h * 0.22);
  double icon = h * 0.64, ix = r.x + h * 0.5, iy = top + (h - icon) / 2;
  appIcon(paint_, ix, iy, icon);
  double tx = ix + icon + h * 0.16;
  double bw = h * 2.3, bh = h * 0.5, bx = r.right() - bw - h * 0.2;
  paint_.text(kAppTitle, tx, top + h * 0.18, bx - tx - h * 0.1, h * 0.26, kText, true);
  paint_.text("無料 ・ パズル ★4.6", tx, top + h * 0.54, bx - tx - h * 0.1, h * 0.19, kTextSoft);
  paint_.box(Rect::of(bx, top + (h - bh) / 2, bw, bh), bh / 2, kInstallBlue);
  paint_.text("インストール", bx, top + (h - bh) / 2 + bh * 0.27, bw, bh * 0.44, kWhite, true,
              OverlayPainter::Align::Center);
}

void SimulatedAds::drawFullscreen() {
  double w = screenW_, h = screenH_, u = unit();
  bool video = showing_ == AdType::RewardedVideo;
  // The creative covers the whole screen: nothing of the game shows through.
  paint_.box(Rect::of(0, 0, w, h), 0, 0x26335eff);
  paint_.ellipse(Rect::of(w * 0.55, -h * 0.08, w * 0.7, w * 0.7), 0x2f3f72ff);
  paint_.ellipse(Rect::of(-w * 0.3, h * 0.62, w * 0.8, w * 0.8), 0x2f3f72ff);
  adBadge(paint_, 20 * u, 30 * u, 40 * u);

  // The card of the advertised app.
  double cw = std::min(w - 40 * u, 520 * u), cx = (w - cw) / 2, cy = h * 0.2, ch = 600 * u;
  paint_.box(Rect::of(cx, cy, cw, ch), 36 * u, kWhite);
  double icon = 200 * u;
  appIcon(paint_, (w - icon) / 2, cy + 50 * u, icon);
  paint_.text(kAppTitle, cx, cy + 280 * u, cw, 48 * u, kText, true, OverlayPainter::Align::Center);
  paint_.text("ほしを つなげて あそぶ パズル", cx + 20 * u, cy + 350 * u, cw - 40 * u, 28 * u,
              kTextSoft, false, OverlayPainter::Align::Center);
  paint_.text("★★★★★  4.6", cx, cy + 400 * u, cw, 30 * u, 0xf5a623ff, true,
              OverlayPainter::Align::Center);
  // Drawn only: pointer() gives the install button no action.
  double bw = 360 * u, bh = 88 * u;
  paint_.box(Rect::of((w - bw) / 2, cy + ch - bh - 44 * u, bw, bh), bh / 2, kInstallGreen);
  paint_.text("インストール", (w - bw) / 2, cy + ch - bh - 44 * u + bh * 0.28, bw, 36 * u, kWhite,
              true, OverlayPainter::Align::Center);

  // The countdown, then the close button where the countdown was.
  Rect c = closeButton();
  int fps = std::max(1, settings_.fps);
  if (closable()) {
    paint_.ellipse(c, 0x000000ff, kWhite, 3 * u);
    paint_.text("×", c.x, c.y + c.h * 0.14, c.w, c.h * 0.62, kWhite, true,
                OverlayPainter::Align::Center);
  } else {
    int left = std::max(0, closeDelayFrames() - videoElapsed_);
    paint_.ellipse(c, 0x00000099, 0xffffffaa, 3 * u);
    // Rounded up to whole seconds, so the count never shows 0 while the button is still locked: at
    // 60 frames a second 121 frames left read 3, 120 read 2 and 1 reads 1.
    paint_.text(std::to_string((left + fps - 1) / fps), c.x, c.y + c.h * 0.22, c.w, c.h * 0.5,
                kWhite, true, OverlayPainter::Align::Center);
  }

  if (video) {
    // What the player gets for watching, and when.
    double ly = cy + ch + 60 * u;
    if (rewardGiven_) {
      double pw = std::min(w - 40 * u, 460 * u), ph = 80 * u;
      paint_.box(Rect::of((w - pw) / 2, ly, pw, ph), ph / 2, 0x8ed8b4ff, 0x4a3728ff, 4 * u);
      paint_.text("報酬を獲得しました！", (w - pw) / 2, ly + ph * 0.27, pw, 34 * u, 0x4a3728ff,
                  true, OverlayPainter::Align::Center);
    } else {
      int left = videoFramesLeft();
      paint_.text("あと " + std::to_string((left + fps - 1) / fps) + " 秒で 報酬を獲得できます",
                  20 * u, ly + 20 * u, w - 40 * u, 30 * u, kWhite, false,
                  OverlayPainter::Align::Center);
    }
    // The video's progress along the bottom edge.
    double done =
        std::clamp(videoElapsed_ / double(std::max(1, settings_.ads.videoFrames)), 0.0, 1.0);
    if (rewardGiven_) done = 1;
    paint_.box(Rect::of(0, h - 8 * u, w, 8 * u), 0, 0xffffff40);
    paint_.box(Rect::of(0, h - 8 * u, w * done, 8 * u), 0, kStarYellow);
  }
}

void SimulatedAds::draw(Canvas& canvas) {
  // Until a size has been set, the whole canvas counts as the visible screen.
  if (screenW_ == 0 && screenH_ == 0) setScreenSize(canvas.width(), canvas.height());
  paint_.begin(canvas);
  if (bannerShown()) drawBanner();
  // Drawn after the banner, so it covers it.
  if (showing_) drawFullscreen();
}

bool SimulatedAds::pointer(Phase phase, double sx, double sy) {
  if (showing_) {
    // The close button is there only once the countdown has run out, and it answers a tap that
    // went down and up on it.
    bool onClose = closable() && closeButton().contains(sx, sy);
    if (phase == Phase::Down) closePressed_ = onClose;
    if (phase == Phase::Up) {
      if (onClose && closePressed_) close();
      closePressed_ = false;
    }
    return true;  // nothing under a full-screen ad can be touched
  }
  return bannerShown() && bannerRect().contains(sx, sy);
}

}  // namespace pel
