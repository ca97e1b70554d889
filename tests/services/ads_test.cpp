/*
 * Drives the simulated ads through loading, showing, closing and drawing, and checks what they
 * post to a FakeSink, how they answer touches and where the banner lies. An ad has to be
 * initialised and loaded before it can be shown; time passes only through onFrame, while
 * completePending ends a load without waiting for its frames. The fixture holds one ads object
 * with its own settings, sink and log, and tests that need other settings or screen sizes build
 * their own. Drawing is checked through two recording canvases, one asked for texts and one that
 * keeps positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "FakeSink.h"
#include "runtime/Content.h"
#include "sdl/Platform.h"
#include "sdl/TtfMeasurer.h"
#include "services/Logs.h"
#include "services/SimulatedAds.h"

namespace pel {
namespace {

using test::FakeSink;
using test::TextCanvas;

// GoogleTest builds a new fixture for each test, so the posted events, the log and the show counts
// start afresh. The 640 × 1136 screen set here is the one the touch points in the tests below are
// written for.
struct AdsTest : ::testing::Test {
  AdsTest() { ads.setScreenSize(640, 1136); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) ads.onFrame();
  }
  // Starts a load of the type as the game does, and tells whether that ad is ready now.
  void load(AdType t) {
    switch (t) {
      case AdType::Banner:
        ads.bannerInit("unit-b", BannerSize::SmartPortrait);
        ads.bannerLoad();
        break;
      case AdType::RewardedVideo:
        ads.rewardedLoad("unit-r");
        break;
      case AdType::Interstitial:
        ads.interstitialInit("unit-i");
        ads.interstitialLoad();
        break;
    }
  }
  // For a banner, ready means shown: it needs no show call once its load is complete, unlike the
  // two full-screen types.
  bool ready(AdType t) const {
    switch (t) {
      case AdType::Banner:
        return ads.bannerShown();
      case AdType::RewardedVideo:
        return ads.rewardedReady();
      case AdType::Interstitial:
        return ads.interstitialLoaded();
    }
    // The switch has no default, so this return is reached only by a value outside the enum.
    return false;
  }
  // Leaves a rewarded video ready and the sink empty. Clearing drops the AdLoaded event, so a test
  // can expect a reward to be the only event posted. It may be called again in the same test once
  // the earlier video is closed.
  void loadRewarded() {
    ads.initialize("app");
    load(AdType::RewardedVideo);
    ads.completePending(AdType::RewardedVideo);
    sink.posted.clear();
  }

  Settings settings;
  FakeSink sink;
  RecordingLog log;
  // Must stay below settings, sink and log: members are built in the order they are declared, and
  // ads is built from all three.
  SimulatedAds ads{sink, settings, &log};
};

const AdType kTypes[] = {AdType::Banner, AdType::RewardedVideo, AdType::Interstitial};

// One frame short of loadFrames nothing may have been posted, and the next frame has to bring the
// event. The 100 frames after it show that a finished load does not post again. All types run on
// the same ads object, so the sink is cleared before each.
TEST_F(AdsTest, ALoadCompletesAfterLoadFramesWithOneEventOfItsType) {
  ads.initialize("app");
  for (AdType t : kTypes) {
    SCOPED_TRACE(static_cast<int>(t));
    sink.posted.clear();
    load(t);
    frames(settings.ads.loadFrames - 1);
    EXPECT_TRUE(sink.posted.empty());
    EXPECT_FALSE(ready(t));
    frames(1);
    ASSERT_EQ(sink.posted.size(), 1u);
    EXPECT_EQ(sink.posted[0].src, &ads);
    EXPECT_EQ(sink.posted[0].ev.kind, EventKind::AdLoaded);
    EXPECT_EQ(sink.posted[0].ev.adType, t);
    EXPECT_TRUE(ready(t));
    frames(100);
    EXPECT_EQ(sink.posted.size(), 1u);
  }
}

// An outcome set by the driver wins over the fill setting in both directions: with fill on, false
// stops the load, and with fill off, true lets it arrive. With no outcome set, fill decides.
TEST_F(AdsTest, FillAndTheDriversOutcomeDecideWhetherALoadArrives) {
  struct Case {
    bool fill;
    std::optional<bool> outcome;
    bool loaded;
  };
  const Case cases[] = {{true, std::nullopt, true},
                        {false, std::nullopt, false},
                        {true, false, false},
                        {false, true, true}};
  for (const Case& c : cases) {
    for (AdType t : kTypes) {
      // Settings, sink and ads are new for each pair of case and type, so neither an outcome nor
      // an event carries over into the next.
      Settings s;
      s.ads.fill = c.fill;
      FakeSink sk;
      SimulatedAds a(sk, s, nullptr);
      a.initialize("app");
      a.bannerInit("b", BannerSize::SmartPortrait);
      a.interstitialInit("i");
      if (t == AdType::Banner) a.bannerLoad();
      if (t == AdType::RewardedVideo) a.rewardedLoad("r");
      if (t == AdType::Interstitial) a.interstitialLoad();
      if (c.outcome) a.setNextOutcome(t, *c.outcome);  // applies to the pending load too
      // The loop must run for at least loadFrames frames, or a load that should arrive would still
      // be pending when it is counted.
      for (int i = 0; i < 100; ++i) a.onFrame();
      EXPECT_EQ(sk.count(EventKind::AdLoaded), c.loaded ? 1u : 0u)
          << "fill " << c.fill << " type " << static_cast<int>(t);
      bool ready = t == AdType::Banner          ? a.bannerShown()
                   : t == AdType::RewardedVideo ? a.rewardedReady()
                                                : a.interstitialLoaded();
      EXPECT_EQ(ready, c.loaded);
    }
  }
}

// Here initialize is never called. Four loads are asked for, two of them of the rewarded video,
// and neither 100 frames nor completePending may finish one. The single log entry expected covers
// all four requests.
TEST_F(AdsTest, NothingLoadsBeforeInitialisationAndThatIsLoggedOnce) {
  for (AdType t : kTypes) load(t);
  load(AdType::RewardedVideo);
  frames(100);
  ads.completePending(AdType::RewardedVideo);
  EXPECT_TRUE(sink.posted.empty());
  for (AdType t : kTypes) EXPECT_FALSE(ready(t));
  EXPECT_EQ(log.count("before the ad service was initialised"), 1u);
}

// Each call to rewardedShow is counted, whether or not a video appears: one before loading, one
// that shows and one after the video is used up make 3.
TEST_F(AdsTest, ShowingARewardedVideoConsumesIt) {
  ads.rewardedShow();  // not ready: only counted
  EXPECT_FALSE(ads.fullscreenShowing());
  loadRewarded();
  ads.rewardedShow();
  EXPECT_TRUE(ads.fullscreenShowing());
  EXPECT_EQ(ads.fullscreenType(), AdType::RewardedVideo);
  EXPECT_FALSE(ads.rewardedReady());
  ads.closeEarly();
  ads.rewardedShow();  // consumed: nothing shows
  EXPECT_FALSE(ads.fullscreenShowing());
  EXPECT_EQ(ads.showRequests(AdType::RewardedVideo), 3);
  EXPECT_EQ(ads.showRequests(AdType::Interstitial), 0);
}

TEST_F(AdsTest, OnlyAVideoWatchedToTheEndRewards) {
  loadRewarded();
  ads.rewardedShow();
  ads.closeEarly();
  EXPECT_FALSE(ads.fullscreenShowing());
  EXPECT_EQ(sink.count(EventKind::Reward), 0u);

  loadRewarded();
  ads.rewardedShow();
  ads.watchToEnd();
  EXPECT_FALSE(ads.fullscreenShowing());
  // Exactly one event is left because loadRewarded emptied the sink and closing the first video
  // early added nothing.
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_EQ(sink.posted[0].ev.kind, EventKind::Reward);
  EXPECT_EQ(sink.posted[0].src, &ads);

  // Played out frame by frame: the reward comes once when the video ends, the cover stays
  // until its close button is tapped.
  loadRewarded();
  ads.rewardedShow();
  frames(settings.ads.videoFrames - 1);
  EXPECT_EQ(sink.count(EventKind::Reward), 0u);
  frames(1);
  EXPECT_EQ(sink.count(EventKind::Reward), 1u);
  EXPECT_TRUE(ads.fullscreenShowing());
  // The reward has already been posted by now, so watchToEnd may only take the cover away; the
  // count has to stay at 1.
  ads.watchToEnd();
  frames(10);
  EXPECT_EQ(sink.count(EventKind::Reward), 1u);
  EXPECT_FALSE(ads.fullscreenShowing());
}

TEST_F(AdsTest, TheFullScreenCoverTakesEveryTouchAndShowsItsCloseButtonAfterTheCountdown) {
  loadRewarded();
  ads.rewardedShow();
  TextCanvas canvas(640, 1136);
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("広告"));
  EXPECT_TRUE(canvas.hasText("5"));  // 150 frames at 30 fps
  EXPECT_FALSE(canvas.hasText("×"));
  // The countdown is shown in whole seconds, rounded up: after 31 of 150 frames 119 are left, and
  // 119 / 30 = 3.97 shows as 4.
  frames(31);
  canvas.clear();
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("4"));

  // Before the reward there is no close button: its corner takes the touch and does nothing.
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Down, 320, 600));
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Up, 320, 600));
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Down, 580, 60));
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Up, 580, 60));
  EXPECT_TRUE(ads.fullscreenShowing());
  // With the 31 frames already run this reaches videoFrames exactly, the frame on which the reward
  // is posted and the close button appears.
  frames(settings.ads.videoFrames - 31);
  EXPECT_EQ(sink.count(EventKind::Reward), 1u);
  canvas.clear();
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("×"));
  EXPECT_TRUE(canvas.hasText("報酬を獲得しました！"));
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Down, 580, 60));
  EXPECT_TRUE(ads.pointer(Overlay::Phase::Up, 580, 60));  // on ×
  EXPECT_FALSE(ads.fullscreenShowing());
  // Closing by the button must not reward again, nor may the frames that follow.
  frames(200);
  EXPECT_EQ(sink.count(EventKind::Reward), 1u);
}

TEST_F(AdsTest, AnInterstitialCanBeClosedByItsButtonAfterThreeSeconds) {
  ads.initialize("app");
  load(AdType::Interstitial);
  ads.completePending(AdType::Interstitial);
  ads.interstitialShow();
  TextCanvas canvas(640, 1136);
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("3"));
  EXPECT_FALSE(canvas.hasText("×"));
  // One frame before the button is due: at 30 fps that is frame 89, and the single frame run below
  // makes it 90.
  frames(3 * settings.fps - 1);
  ads.pointer(Overlay::Phase::Up, 580, 60);
  EXPECT_TRUE(ads.fullscreenShowing());
  frames(1);
  canvas.clear();
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("×"));
  ads.pointer(Overlay::Phase::Up, 580, 60);  // the lift of a touch that began before the ×
  EXPECT_TRUE(ads.fullscreenShowing());
  ads.pointer(Overlay::Phase::Down, 580, 60);
  ads.pointer(Overlay::Phase::Up, 580, 60);
  EXPECT_FALSE(ads.fullscreenShowing());
  EXPECT_EQ(sink.count(EventKind::Reward), 0u);
}

// Showing uses up the loaded interstitial just as it does a rewarded video, but watching it to the
// end posts no reward.
TEST_F(AdsTest, AnInterstitialShowsOnceLoadedAndClosesWithoutReward) {
  ads.initialize("app");
  load(AdType::Interstitial);
  ads.completePending(AdType::Interstitial);
  ads.interstitialShow();
  EXPECT_EQ(ads.fullscreenType(), AdType::Interstitial);
  EXPECT_FALSE(ads.interstitialLoaded());
  ads.watchToEnd();
  EXPECT_FALSE(ads.fullscreenShowing());
  EXPECT_EQ(sink.count(EventKind::Reward), 0u);
}

TEST_F(AdsTest, TheBannerIsFullWidthAndShowsWhereItWasPlaced) {
  struct Case {
    int width;
    double height;
  };
  // The height is 50/320 of the width, rounded to a whole pixel and never below 50: 1080 gives
  // 168.75, so 169, and 200 gives 31.25, so 50.
  for (Case c : {Case{320, 50}, Case{640, 100}, Case{1080, 169}, Case{200, 50}}) {
    SimulatedAds a(sink, settings, nullptr);
    a.setScreenSize(c.width, 1920);
    a.initialize("app");
    a.bannerInit("unit-b", BannerSize::SmartPortrait);
    a.bannerLoad();
    a.completePending(AdType::Banner);
    ASSERT_TRUE(a.bannerShown());
    EXPECT_EQ(a.bannerWidth(), c.width);
    EXPECT_EQ(a.bannerHeight(), c.height);
    Rect r = a.bannerRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    a.bannerPlace(0, 1920 - c.height);
    r = a.bannerRect();
    EXPECT_EQ(r.y, 1920 - c.height);
    EXPECT_EQ(r.w, c.width);
    EXPECT_EQ(r.h, c.height);
    // Even the lowest banner, 50 high, covers 1870 to 1920, so y 1915 hits it at every width while
    // y 100 lies far above.
    EXPECT_TRUE(a.pointer(Overlay::Phase::Down, 10, 1915));
    EXPECT_FALSE(a.pointer(Overlay::Phase::Down, 10, 100));
  }
}

// Placed at the bottom of a 508 × 904 window, the banner stays at the bottom of the stage's box
// in every later size, wide, narrow, short or tall (the stage letterboxed at 640 × 1138).
TEST_F(AdsTest, ThePlacedBannerKeepsToTheBottomWhenTheScreenChangesSize) {
  SimulatedAds a(sink, settings, nullptr);
  a.setScreenSize(508, 904);
  a.initialize("app");
  a.bannerInit("unit-b", BannerSize::SmartPortrait);
  a.bannerLoad();
  a.completePending(AdType::Banner);
  a.bannerPlace(508 / 2.0 - a.bannerWidth() / 2, 904 - a.bannerHeight());
  // For 400 × 1200, k is 0.625 and the stage is 711.25 high, from 244.375 to 955.625. The banner
  // has to end at 955.625, not at the window's bottom, 1200.
  for (auto [w, h] : {std::pair{800, 600}, {400, 1200}, {800, 1300}, {508, 904}}) {
    double k = std::min(w / 640.0, h / 1138.0);
    Rect stage = Rect::of((w - 640 * k) / 2, (h - 1138 * k) / 2, 640 * k, 1138 * k);
    a.setScreenSize(w, h, stage);
    Rect r = a.bannerRect();
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    // Width, height and centre may be off by half a pixel for rounding, but the bottom edge has to
    // meet the stage's exactly.
    EXPECT_NEAR(r.w, stage.w, 0.5);
    EXPECT_NEAR(r.h, std::max(50.0, stage.w * 50 / 320), 0.5);
    EXPECT_NEAR(r.centerX(), w / 2.0, 0.5);
    EXPECT_NEAR(r.bottom(), stage.bottom(), 1e-9);
    EXPECT_TRUE(a.pointer(Overlay::Phase::Down, w / 2.0, stage.bottom() - 2));
    EXPECT_FALSE(a.pointer(Overlay::Phase::Down, w / 2.0, r.y - 2));
    EXPECT_FALSE(a.pointer(Overlay::Phase::Down, w / 2.0, stage.bottom() + 2));
  }
}

TEST_F(AdsTest, ADisposedBannerIsGoneUntilItIsMadeAgain) {
  ads.initialize("app");
  load(AdType::Banner);
  ads.completePending(AdType::Banner);
  ads.bannerPlace(0, 500);
  ads.bannerDispose();
  EXPECT_FALSE(ads.bannerShown());
  EXPECT_FALSE(ads.pointer(Overlay::Phase::Down, 10, 510));
  TextCanvas canvas(640, 1136);
  ads.draw(canvas);
  EXPECT_FALSE(canvas.hasText("広告"));

  sink.posted.clear();
  load(AdType::Banner);
  frames(settings.ads.loadFrames);
  EXPECT_EQ(sink.count(EventKind::AdLoaded), 1u);
  EXPECT_TRUE(ads.bannerShown());
  // The place at y 500 went with the disposed banner; the new one starts at the top again.
  EXPECT_EQ(ads.bannerRect().y, 0);
  ads.draw(canvas);
  EXPECT_TRUE(canvas.hasText("広告"));
  EXPECT_FALSE(canvas.hasText("unit-b"));  // a banner never shows its unit
}

// Keeps every graphic an overlay draws with the point it is drawn at.
class PlacedCanvas : public Canvas {
 public:
  struct Placed {
    Graphic g;
    double x, y;
  };
  PlacedCanvas(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  Affine stageToScreen() const override { return {}; }
  // Keeps only the translation of the matrix; scale and opacity are dropped, so sizes are read
  // from the graphic itself.
  void drawGraphic(const Graphic& g, const Affine& m, double) override {
    placed.push_back({g, m.tx, m.ty});
  }
  void fillRect(const Rect&, Rgba) override {}
  void drawText(std::string_view, double, double, double, Rgba, bool) override {}
  // In drawing order, which the layout test relies on to tell the first two graphics from the
  // rest.
  std::vector<Placed> placed;

 private:
  int w_, h_;
};

// At every window size the banner shows the same card, scaled to its width: each text on one
// line inside its box, everything inside the banner, in the same places relative to its width.
TEST_F(AdsTest, TheBannerKeepsItsLayoutAtEveryWindowSize) {
  std::string regular = findFont("BIZUDGothic-Regular.ttf"),
              bold = findFont("BIZUDGothic-Bold.ttf");
  ASSERT_FALSE(regular.empty()) << "the game font BIZUDGothic-Regular.ttf is not installed";
  TtfMeasurer measure(regular, bold);
  ASSERT_TRUE(measure.ok()) << measure.error();
  // The card's graphics in units of the banner's width, from its left and its middle.
  auto layout = [&](int w, int h) {
    double k = std::min(w / 640.0, h / 1138.0);
    Rect stage = Rect::of((w - 640 * k) / 2, (h - 1138 * k) / 2, 640 * k, 1138 * k);
    SimulatedAds a(sink, settings, nullptr);
    a.setScreenSize(w, h, stage);
    a.initialize("app");
    a.bannerInit("unit-b", BannerSize::SmartPortrait);
    a.bannerLoad();
    a.completePending(AdType::Banner);
    a.bannerPlace(w / 2.0 - a.bannerWidth() / 2, h - a.bannerHeight());
    PlacedCanvas canvas(w, h);
    a.draw(canvas);
    Rect r = a.bannerRect();
    std::vector<double> units;
    std::vector<TtfMeasurer::Line> lines;
    for (const auto& p : canvas.placed) {
      const Graphic& g = p.g;
      EXPECT_GE(p.x, r.x - 1e-9);
      EXPECT_LE(p.x + g.w, r.right() + 1e-9) << g.text;
      EXPECT_GE(p.y, r.y - 1e-9);
      if (g.kind == Graphic::Kind::Text) {
        // Measured with the real font, a text that breaks into a second line is too wide for its
        // box.
        measure.layout(g.text, g.size, g.bold, g.w, lines);
        EXPECT_EQ(lines.size(), 1u) << g.text << " at " << g.size << " in " << g.w;
        EXPECT_LE(p.y + g.size, r.bottom() + 1e-9) << g.text;
        units.push_back(g.size / r.w);
      } else {
        EXPECT_LE(p.y + g.h, r.bottom() + 1e-9);
        units.push_back(g.h / r.w);
      }
      units.push_back((p.x - r.x) / r.w);
      units.push_back((p.y - r.centerY()) / r.w);
      units.push_back(g.w / r.w);
    }
    return units;
  };
  const std::vector<double> phone = layout(640, 1138);
  ASSERT_FALSE(phone.empty());
  for (auto [w, h] :
       {std::pair{900, 500}, {508, 904}, {1920, 1080}, {1080, 1920}, {400, 300}, {320, 2000}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<double> here = layout(w, h);
    // Has to hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(here.size(), phone.size());
    // The white ground and its top line fill the banner at any height; the card on them keeps
    // its place (within the rounding of the banner's height to whole pixels).
    for (std::size_t i = 8; i < here.size(); ++i) EXPECT_NEAR(here[i], phone[i], 0.005) << i;
  }
}

}  // namespace
}  // namespace pel
