// The outside links, the share button and the promotion window in a headless game whose device
// reports a chosen manufacturer string and OS (the driver scripts run as the default device).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Launch.h"
#include "app/Register.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// The two siblings give their iOS ids in different forms, "id111" and a bare "222", so the link
// cases cover both. The developer name holds a space so that its two encodings show:
// "corvell-works" in a path and "Corvell%20Works" in a query. The expected addresses below repeat
// these values, so change both together.
constexpr const char* kSettings = R"({
  "web": {"makerHost": "https://maker.example.org", "productAddress": "maker.example.org/pelmora"},
  "store": {
    "iosStore": "https://ios.example.org", "androidStore": "https://android.example.org",
    "siblingA": {"iosId": "id111", "androidPackage": "org.example.first"},
    "siblingB": {"iosId": "222", "androidPackage": "org.example.second"},
    "developerNumber": "999", "developerName": "Corvell Works", "appPackage": "org.example.pelmora"
  },
  "device": {"applicationId": "org.example.pelmora.test"}
})";

struct GameData {
  ClipFactory factory;
  Content content;
};

// Loads the content once, on the first call, and every Game shares the result. The object is never
// deleted, so it outlives each launch that was handed its parts. A failed load is recorded as a
// test failure and leaves the content default-constructed.
const GameData& gameData() {
  static const GameData* data = [] {
    auto* d = new GameData;
    registerGame(d->factory);
    std::string err;
    auto c = loadContent(std::string(PELMORA_SOURCE_DIR) + "/content", d->factory, nullptr, err);
    if (!c)
      ADD_FAILURE() << err;
    else
      d->content = std::move(*c);
    return d;
  }();
  return *data;
}

// One launch of the game on a device with the given OS and manufacturer string.
class Game {
 public:
  // Returns with the root at "home", where each test starts. The process id and the counter give
  // every Game its own save directory, so no launch sees another's record. Checks here are EXPECT
  // because gtest's ASSERT macros cannot be used in a constructor.
  Game(Os os, const std::string& manufacturer) {
    static int n = 0;
    dir_ = fs::temp_directory_path() /
           ("pelmora-screens-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::string err;
    auto s = Settings::parse(kSettings, "test settings", err);
    EXPECT_TRUE(s) << err;
    if (s) settings_ = *s;
    LaunchOptions lo;
    lo.saveDir = dir_.string();
    lo.os = os;
    lo.manufacturer = manufacturer;
    lo.fps = settings_.fps;
    launch_ = Launch::make(gameData().content, gameData().factory, settings_, log_, lo);
    rt_ = launch_->rt.get();
    untilLabel("home");
  }
  ~Game() {
    // The launch is destroyed before its save directory is removed, so nothing it does while
    // closing can come after the removal. The error_code overload reports a failed removal without
    // throwing out of the destructor.
    launch_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) rt_->tick();
  }
  // Tests the label before each tick, so a root already there is not advanced. The limit of 300
  // ticks turns a game that never arrives into a failure instead of a hang.
  void untilLabel(const std::string& label) {
    for (int i = 0; i < 300; ++i) {
      const std::string* l = rt_->root()->currentLabel();
      if (l && *l == label) return;
      rt_->tick();
    }
    ADD_FAILURE() << "the root never showed " << label;
  }
  // A button of the given class, made by code above everything else on the screen.
  Clip* place(const std::string& cls) {
    Clip* c = rt_->root()->addChild(rt_->create(cls));
    c->setX(200);
    c->setY(500);
    // One frame passes before the button is handed over, so a press never comes in the same tick
    // as its creation.
    tick();
    return c;
  }
  void press(Clip* c) {
    Rect b = c->bounds();
    // The input is only queued here; the tick that follows lets the game act on it, so callers can
    // check the effects as soon as this returns.
    rt_->postInput({RawInput::Type::Down, 0, b.centerX(), b.centerY()});
    tick();
  }
  void release(Clip* c) {
    // The bounds are read again, not kept from the press, because the button has changed its label
    // since then.
    Rect b = c->bounds();
    rt_->postInput({RawInput::Type::Up, 0, b.centerX(), b.centerY()});
    tick();
  }
  // A missing clip or field is a non-fatal failure and gives back an empty string, so the caller
  // carries on.
  std::string field(const std::string& path, const std::string& name) {
    std::string out;
    Clip* c = rt_->root()->find(path);
    EXPECT_TRUE(c && c->field(name, out)) << path << "." << name;
    return out;
  }

  std::vector<std::string> opened() const { return launch_->browser->opened(); }
  const RecordingSound& sound() const { return *launch_->recSound; }
  const ShareStandIn& share() const { return *launch_->share; }
  WebViewStandIn& web() { return *launch_->web; }
  std::int64_t nowMs() const { return launch_->frameClock->nowMs(); }

 private:
  fs::path dir_;
  RecordingLog log_;
  Settings settings_;
  // Declared after the log and settings it was made with, so it would be destroyed before them in
  // any case.
  std::unique_ptr<Launch> launch_;
  Runtime* rt_ = nullptr;
};

struct LinkCase {
  const char* cls;
  std::string ios, android;
};

// Shared by two cases: on iOS the review link leads to the developer's page, while on Android it
// leads to the game's own. It must stay above kLinks, which copies it during static
// initialization.
const std::string kIosDeveloper = "https://ios.example.org/jp/developer/corvell-works/id999?mt=8";

const std::vector<LinkCase> kLinks = {
    {"PrivacyLink", "https://maker.example.org/apple/privacy-policy.html",
     "https://maker.example.org/android/privacy-policy.html"},
    // a store id given with its "id" prefix is not doubled
    {"SiblingLinkA", "https://ios.example.org/jp/app/id111",
     "https://android.example.org/store/apps/details?id=org.example.first"},
    {"SiblingLinkB", "https://ios.example.org/jp/app/id222",
     "https://android.example.org/store/apps/details?id=org.example.second"},
    // the developer name is carried as a query value
    {"MoreAppsLink", kIosDeveloper,
     "https://android.example.org/store/apps/developer?id=Corvell%20Works"},
    {"ReviewLink", kIosDeveloper,
     "https://android.example.org/store/apps/details?id=org.example.pelmora"},
};

// Only the manufacturer string decides: any string containing "iOS" gets the iOS addresses,
// whatever the OS setting says, and every other one the Android addresses.
TEST(ScreenLinks, EachLinkOpensItsAddressForTheManufacturerOnThePress) {
  struct Device {
    Os os;
    const char* manufacturer;
    bool ios;
  };
  // In two rows the OS and the string disagree: Android with "Fruit iOS 17" expects iOS addresses,
  // and Os::Ios with "ios" expects Android ones, since the match is case-sensitive.
  for (const Device& d :
       {Device{Os::Ios, "iOS-Phone", true}, Device{Os::Android, "Fruit iOS 17", true},
        Device{Os::Ios, "ios", false}, Device{Os::Android, "Generic", false}}) {
    Game g(d.os, d.manufacturer);
    for (const LinkCase& link : kLinks) {
      SCOPED_TRACE(std::string(d.manufacturer) + " " + link.cls);
      // Earlier buttons stay on the root at the same spot, so the press relies on the new one
      // lying above them.
      Clip* b = g.place(link.cls);
      // Sounds add up over the whole launch, so the click is measured as a difference from this
      // count.
      std::size_t clicks = g.sound().effects().size();
      g.press(b);
      ASSERT_FALSE(g.opened().empty());
      EXPECT_EQ(g.opened().back(), d.ios ? link.ios : link.android);
      EXPECT_EQ(*b->currentLabel(), "on");
      // every link but the privacy one clicks on the press
      EXPECT_EQ(g.sound().effects().size() - clicks,
                std::string(link.cls) == "PrivacyLink" ? 0u : 1u);
      std::size_t count = g.opened().size();
      g.release(b);
      EXPECT_EQ(*b->currentLabel(), "off");
      EXPECT_EQ(g.opened().size(), count) << "the release opens nothing more";
    }
  }
}

TEST(ScreenLinks, ShareSendsTheMessageWithItsOptionsOrOnlyClicksWithoutAShareSheet) {
  {
    Game g(Os::Ios, "iOS-Phone");
    Clip* b = g.place("ShareButton");
    g.press(b);
    ASSERT_EQ(g.share().shareCount(), 1);
    EXPECT_EQ(g.share().lastSubject(), "ペルモラ");
    EXPECT_EQ(g.share().lastText(),
              "「ペルモラ」脱出ゲーム風アプリ→ maker.example.org/pelmora #モラくん");
    EXPECT_FALSE(g.share().lastOption1());
    EXPECT_EQ(g.share().lastOption2(), 800);
    EXPECT_EQ(g.share().lastOption3(), 800);
    EXPECT_EQ(*b->currentLabel(), "on");
  }
  {
    Game g(Os::Other, "Generic");  // no share sheet on this system
    Clip* b = g.place("ShareButton");
    g.press(b);
    EXPECT_EQ(g.share().shareCount(), 0);
    EXPECT_EQ(*b->currentLabel(), "on");
    ASSERT_FALSE(g.sound().effects().empty());
    EXPECT_EQ(g.sound().effects().back(), "ClickSE");
  }
}

TEST(ScreenLinks, PromotionPageIsAskedForByOsAndTimeAndOnlyLoadedPagesSendLinksOut) {
  for (auto [manufacturer, path] : {std::pair{"iOS-Phone", "/ad/ios/pelmora/cm1.html"},
                                    std::pair{"Generic", "/ad/android/pelmora/cm1.html"}}) {
    SCOPED_TRACE(manufacturer);
    // The OS stays Android in both rounds, so only the manufacturer string can account for the
    // different paths.
    Game g(Os::Android, manufacturer);
    ASSERT_NE(g.web().current(), nullptr);
    std::string url = g.field("cm", "cm1_URL");
    EXPECT_EQ(g.web().current()->url(), url);
    std::string prefix = std::string("https://maker.example.org") + path + "?";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    std::int64_t ms = std::stoll(url.substr(prefix.size()));
    // std::stoll stops at the first character that is not a digit, so the number is written back
    // and compared. A stamp such as "1.7e12" would parse as 1 and fail here.
    EXPECT_EQ(url, prefix + std::to_string(ms)) << "the time is plain decimal digits";
    EXPECT_GT(ms, 0);
    EXPECT_LE(ms, g.nowMs());
    EXPECT_EQ(g.web().current()->viewport().x, 52);
    EXPECT_EQ(g.web().current()->viewport().y, 390);
    EXPECT_EQ(g.web().current()->viewport().w, 540);
    EXPECT_EQ(g.web().current()->viewport().h, 450);

    // before the page has loaded, a followed link stays inside the window
    g.web().navigate("https://maker.example.org/early");
    g.tick(2);
    EXPECT_TRUE(g.opened().empty());
    g.web().complete();
    g.tick();
    g.web().navigate("https://maker.example.org/later");
    g.tick(2);
    // Exactly one address proves that the early link was dropped, not held back until the page had
    // loaded.
    ASSERT_EQ(g.opened().size(), 1u);
    EXPECT_EQ(g.opened().back(), "https://maker.example.org/later");
    ASSERT_NE(g.web().current(), nullptr);
    // The link went to the browser, and the promotion window itself did not follow it.
    EXPECT_TRUE(g.web().current()->lastNavigationCancelled());
  }
}

}  // namespace
}  // namespace pel
