/*
 * Drives the sound, web view, share, clock and device services directly, with no game running.
 * Services report through a shared FakeSink, which keeps posted events and forgotten sources, and
 * through a RecordingLog; the tests read both after acting. Music loops, page loads and the frame
 * clock advance by calls of onFrame(), so a test can name the exact frame on which something must
 * happen. What the sink has posted stays there until cleared, so a test that reuses it clears it
 * before looking at posted[0].
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "FakeSink.h"
#include "sdl/SdlSound.h"
#include "services/Clocks.h"
#include "services/ConfigDevice.h"
#include "services/Logs.h"
#include "services/RecordingSound.h"
#include "services/ShareStandIn.h"
#include "services/WebViewStandIn.h"

namespace pel {
namespace {

using test::FakeSink;
using test::TextCanvas;

TEST(RecordingSound, RecordsEffectsAndCompletesMusicAfterItsLoops) {
  FakeSink sink;
  RecordingLog log;
  RecordingSound sound(sink, &log, {"tap", "clear"});
  sound.playEffect("tap");
  sound.playEffect("nope");
  // The second unknown name checks that the log reports a name once, however often it is played.
  // Unknown names also stay out of effects().
  sound.playEffect("nope");
  sound.playEffect("clear");
  EXPECT_EQ(sound.effects(), (std::vector<std::string>{"tap", "clear"}));
  EXPECT_EQ(log.count("no effect named \"nope\""), 1u);
  // The cursor is an index into the recorded effects: from 1 the call returns only "clear" and
  // moves the cursor to 2, the end, so the next call returns nothing.
  std::size_t cursor = 1;
  EXPECT_EQ(sound.effectsSince(cursor), std::vector<std::string>{"clear"});
  EXPECT_EQ(cursor, 2u);
  EXPECT_TRUE(sound.effectsSince(cursor).empty());

  sound.setFramesPerLoop(10);
  MusicChannel* bgm = sound.playMusic("sounds/bgm.mp3", 250, 3);
  EXPECT_TRUE(sound.musicPlaying());
  EXPECT_EQ(sound.musicFile(), "sounds/bgm.mp3");
  EXPECT_EQ(sound.musicLoops(), 3);
  EXPECT_EQ(sound.lastStartMs(), 250);
  // Three loops of 10 frames make 30, so 29 frames must post nothing and the 30th must post the
  // completion.
  for (int i = 0; i < 29; ++i) sound.onFrame();
  EXPECT_TRUE(sink.posted.empty());
  sound.onFrame();
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_EQ(sink.posted[0].src, bgm);
  EXPECT_EQ(sink.posted[0].ev.kind, EventKind::SoundComplete);
  EXPECT_FALSE(sound.musicPlaying());

  // A stopped channel is forgotten and never completes.
  sink.posted.clear();
  MusicChannel* jingle = sound.playMusic("sounds/jingle.mp3", 0, 1);
  sound.stop(jingle);
  EXPECT_EQ(sink.forgotten, std::vector<EventSource*>{jingle});
  // One loop would have ended after 10 frames, so 50 leave ample room for a completion that must
  // not come.
  for (int i = 0; i < 50; ++i) sound.onFrame();
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(sound.musicStarts(), 2);
  // Volume is capped at 1.0 instead of being refused.
  sound.setVolume(1.5);
  EXPECT_EQ(sound.volume(), 1.0);
}

TEST(SdlSound, MissingMusicIsReportedOnceAndTheGameGoesOn) {
  // This must run before SdlSound opens the audio, since SDL reads the variable then. The dummy
  // driver needs no sound hardware, and the final 0 keeps a driver already chosen in the
  // environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  FakeSink sink;
  RecordingLog log;
  {
    SdlSound sound(sink, &log, "no-such-content");
    ASSERT_FALSE(sound.silent()) << (log.messages().empty() ? "" : log.messages()[0]);
    MusicChannel* a = sound.playMusic("sounds/missing.mp3", 0, 1);
    // The same missing file still yields a second, distinct channel, so callers can stop either
    // one, while the log names the file only once.
    MusicChannel* b = sound.playMusic("sounds/missing.mp3", 500, 1);
    sound.playEffect("missing");
    sound.onFrame();
    EXPECT_NE(a, b);
    EXPECT_EQ(log.count("missing.mp3"), 1u);
    // The quotes keep this from matching the music message, where the name is followed by ".mp3".
    EXPECT_EQ(log.count("\"missing\""), 1u);
    EXPECT_EQ(sound.musicStarts(), 2);
    sound.stop(b);
    EXPECT_EQ(sink.forgotten, std::vector<EventSource*>{b});
  }
  EXPECT_TRUE(sink.posted.empty());
}

// The view service is built from settings, sink and log, so those members must stay declared above
// it. Tests change settings after that and expect the next load to follow the change.
struct WebTest : ::testing::Test {
  void frames(int n) {
    for (int i = 0; i < n; ++i) web.onFrame();
  }
  Settings settings;
  FakeSink sink;
  RecordingLog log;
  WebViewStandIn web{sink, settings, &log};
  Clip* owner = reinterpret_cast<Clip*>(&owner);  // only compared, never used
};

TEST_F(WebTest, ALoadEndsAsTheSettingsSay) {
  for (auto sim : {Settings::WebSimulate::Error, Settings::WebSimulate::Complete}) {
    settings.webview.simulate = sim;
    sink.posted.clear();
    WebView* v = web.create(owner);
    v->load("https://www.example.com/ad/ios/pelmora/cm1.html");
    // A load ends on its 15th frame, so 14 frames must leave the sink empty.
    frames(14);
    EXPECT_TRUE(sink.posted.empty());
    frames(1);
    ASSERT_EQ(sink.posted.size(), 1u);
    EXPECT_EQ(sink.posted[0].src, v);
    EXPECT_EQ(sink.posted[0].ev.kind,
              sim == Settings::WebSimulate::Error ? EventKind::WebError : EventKind::WebComplete);
    web.dispose(v);
  }
}

// Before its first load completes nobody cancels a change: the view follows http and https
// addresses itself, and refuses every other scheme as a browser does.
TEST_F(WebTest, AnUncancelledChangeIsFollowedOnlyToHttpAndHttps) {
  struct Case {
    const char* url;
    bool followed;
  };
  // The scheme matches in either case, but a host is required. A leading space is not trimmed, and
  // a relative address is not resolved against the current page.
  const Case cases[] = {
      {"https://www.example.com/next.html", true},
      {"HTTP://www.example.com/x", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<b>x</b>", false},
      {"intent://scan/#Intent;end", false},
      {"https:///no-host", false},
      {" https://www.example.com/", false},
      {"/relative.html", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WebView* v = web.create(owner);
    v->load("https://www.example.com/start.html");
    web.navigate(c.url);
    // Two frames are enough to settle the change but fewer than the 15 that a load takes, so the
    // first load is still unfinished here.
    frames(2);
    EXPECT_EQ(v->url(), c.followed ? c.url : "https://www.example.com/start.html") << c.url;
    EXPECT_EQ(log.contains("web view: refused to go to"), !c.followed) << c.url;
    log.clear();
    web.dispose(v);
  }
  // Of the 11 cases, 2 are followed and 9 refused. The list spans all the views and is not emptied
  // by log.clear().
  EXPECT_EQ(web.refusedAddresses().size(), 9u);
}

TEST_F(WebTest, ALocationChangeGoesAheadUnlessCancelled) {
  settings.web.makerHost = "https://www.example.com";
  WebView* v = web.create(owner);
  ASSERT_EQ(web.current(), v);
  v->setViewport(Rect::of(10, 10, 300, 400));
  v->load("https://www.example.com/start.html");
  // Ends the load at once, without counting frames.
  web.complete();
  EXPECT_EQ(web.current()->state(), StandInWebView::State::Loaded);

  // Tapping the page's link raises the change; a listener cancels it when delivered.
  TextCanvas canvas(640, 960);
  canvas.toScreen = Affine::of(0, 0, 2, 2, 0);
  web.draw(canvas);
  EXPECT_TRUE(canvas.hasText("詳しくはこちら"));
  Rect link = web.current()->linkRect();
  // Drops what the load posted, so that posted[0] is the change raised by the tap.
  sink.posted.clear();
  EXPECT_TRUE(web.pointer(Overlay::Phase::Down, link.centerX(), link.centerY()));
  EXPECT_TRUE(web.pointer(Overlay::Phase::Up, link.centerX(), link.centerY()));
  ASSERT_EQ(sink.posted.size(), 1u);
  const Event& ev = sink.posted[0].ev;
  EXPECT_EQ(ev.kind, EventKind::WebLocationChanging);
  EXPECT_EQ(ev.url, "https://www.example.com/ad/more.html");
  // The change stays open for a frame after the tap, so a listener that cancels it then is still
  // in time. The view acts on the decision in the following frame.
  frames(1);
  ev.preventDefault();
  frames(1);
  EXPECT_TRUE(web.current()->lastNavigationCancelled());
  EXPECT_EQ(v->url(), "https://www.example.com/start.html");

  web.navigate("https://www.example.com/next.html");
  frames(2);
  EXPECT_FALSE(web.current()->lastNavigationCancelled());
  EXPECT_EQ(v->url(), "https://www.example.com/next.html");
  EXPECT_FALSE(web.pointer(Overlay::Phase::Down, 5, 5));  // outside the viewport
}

TEST_F(WebTest, ViewsGoWithTheirOwner) {
  Clip* other = reinterpret_cast<Clip*>(&other);
  WebView* a = web.create(owner);
  WebView* b = web.create(other);
  WebView* c = web.create(owner);
  // The removed owner's views surround the other one in creation order. Both must go, be forgotten
  // oldest first, and leave b as the current view.
  web.ownerRemoved(owner);
  EXPECT_EQ(web.viewCount(), 1u);
  EXPECT_EQ(web.current(), b);
  EXPECT_EQ(sink.forgotten, (std::vector<EventSource*>{a, c}));
}

TEST(ShareStandIn, EitherButtonClosesTheDialogWithAResult) {
  FakeSink sink;
  ShareStandIn share(sink);
  share.setScreenSize(640, 960);
  share.shareMessage("ペルモラ", "www.example.com/pelmora", false, 0, 0);
  EXPECT_TRUE(share.dialogShowing());
  EXPECT_EQ(share.lastText(), "www.example.com/pelmora");
  TextCanvas canvas(640, 960);
  share.draw(canvas);
  EXPECT_TRUE(canvas.hasText("共有"));
  EXPECT_TRUE(canvas.hasText("キャンセル"));
  EXPECT_TRUE(share.pointer(Overlay::Phase::Up, 5, 5));  // modal, but not a button
  EXPECT_TRUE(share.dialogShowing());
  share.answer(false);
  EXPECT_FALSE(share.dialogShowing());
  EXPECT_FALSE(share.lastShared());
  share.answer(true);  // nothing is showing: no second result
  ASSERT_EQ(sink.posted.size(), 1u);
  EXPECT_EQ(sink.posted[0].ev.kind, EventKind::ShareResult);
  EXPECT_EQ(sink.posted[0].src, &share);
  EXPECT_EQ(share.shareCount(), 1);
}

TEST(FrameClock, MovesOnlyWithFrames) {
  FrameClock clock(30);
  EXPECT_EQ(clock.nowMs(), FrameClock::kEpochMs);
  // 30 frames at 30 a second must give exactly 1000 ms. Adding a truncated 33 ms for each frame
  // would give only 990.
  for (int i = 0; i < 30; ++i) clock.onFrame();
  EXPECT_EQ(clock.nowMs(), FrameClock::kEpochMs + 1000);
  clock.advance(86400000);
  EXPECT_EQ(clock.nowMs(), FrameClock::kEpochMs + 1000 + 86400000);
}

TEST(ConfigDevice, SharesOnlyOnMobileSystems) {
  Settings s;
  ConfigDevice device(s);
  EXPECT_EQ(device.applicationId(), "jp.example.pelmora");
  // The first entry spells out std::pair because the list's element type is deduced from it; the
  // bare braces then convert to that type.
  for (auto [os, share] : {std::pair{Os::Android, true}, {Os::Ios, true}, {Os::Other, false}}) {
    device.setOs(os);
    EXPECT_EQ(device.shareSupported(), share);
  }
}

}  // namespace
}  // namespace pel
