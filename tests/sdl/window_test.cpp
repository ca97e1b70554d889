// The desktop window as a player meets it: nothing of the scene shows or takes a touch outside
// the stage at any window shape, and a minimised or hidden window is the game in the
// background, where no tick runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Launch.h"
#include "app/Register.h"
#include "app/WindowedLaunch.h"
#include "runtime/Content.h"
#include "sdl/DesktopWindow.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    registerGame(factory_);
    std::string err;
    content_ = loadContent(contentDir_, factory_, nullptr, err);
    ASSERT_TRUE(content_) << err;
    settings_ = Settings::load(contentDir_ + "/settings.json", err);
    ASSERT_TRUE(settings_) << err;
    saves_ = fs::temp_directory_path() / ("pelmora-window-" + std::to_string(::getpid()));
  }
  void TearDown() override {
    window_.reset();
    game_.reset();
    std::error_code ec;
    fs::remove_all(saves_, ec);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A window of w × h pixels with the game started in it (silent sound, frame clock).
  void open(int w, int h) {
    window_.reset();
    std::error_code ec;
    fs::remove_all(saves_, ec);
    game_ = std::make_unique<WindowedLaunch>([this](int sw, int sh) {
      LaunchOptions lo;
      lo.saveDir = saves_.string();
      lo.screenW = sw;
      lo.screenH = sh;
      return Launch::make(*content_, factory_, *settings_, log_, lo);
    });
    std::string err;
    window_ = DesktopWindow::open(*game_, contentDir_, fonts_, w, h, err);
    ASSERT_TRUE(window_) << err;
  }
  Launch& launch() { return *game_->launch(); }
  Runtime& rt() { return *launch().rt; }
  void steps(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(window_->step());
  }
  // Stage 1 in play, its tutorial closed once before.
  void openStage1() {
    launch().saves->open(launch().device->applicationId()).setBool("ft", true);
    rt().root()->gotoAndStop("st1");
    steps(40);
  }
  Clip* scene(const char* path) {
    Clip* c = rt().root()->findIfAny(std::string("game.bg.") + path);
    EXPECT_NE(c, nullptr) << path;
    return c;
  }
  // A stage point in the window's pixels.
  SDL_Point toWindow(double sx, double sy) const {
    const SDL_Rect& r = window_->stageRect();
    return {static_cast<int>(r.x + sx * r.w / 640.0), static_cast<int>(r.y + sy * r.h / 1138.0)};
  }
  void push(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    Uint32 id = SDL_GetWindowID(window_->window());
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = id;
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = p.x;
      e.motion.y = p.y;
    } else {
      e.button.windowID = id;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = p.x;
      e.button.y = p.y;
    }
    SDL_PushEvent(&e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->window());
    e.window.event = what;
    SDL_PushEvent(&e);
  }

  const std::string contentDir_ = std::string(PELMORA_SOURCE_DIR) + "/content";
  const FontFiles fonts_ = findFonts("BIZUDGothic-Regular.ttf", "BIZUDGothic-Bold.ttf");
  ClipFactory factory_;
  RecordingLog log_;
  std::optional<Content> content_;
  std::optional<Settings> settings_;
  fs::path saves_;
  std::unique_ptr<WindowedLaunch> game_;
  std::unique_ptr<DesktopWindow> window_;
};

// Windows wider and taller than the stage: the bands beside it are the plain band colour, while
// the scene runs on past the stage's edges (stage 1's pull-string stands right of it).
TEST_F(WindowTest, NothingIsDrawnOutsideTheStage) {
  const SDL_Point sizes[] = {{1280, 700}, {900, 500}, {500, 1100}};
  for (SDL_Point size : sizes) {
    open(size.x, size.y);
    ASSERT_FALSE(HasFatalFailure());
    openStage1();
    SDL_Surface* s = SDL_GetWindowSurface(window_->window());
    ASSERT_NE(s, nullptr) << SDL_GetError();
    ASSERT_EQ(s->format->BytesPerPixel, 4);
    const SDL_Rect r = window_->stageRect();
    EXPECT_TRUE(r.w == s->w || r.h == s->h) << "the stage fills one side";
    const Rgba b = DesktopWindow::kBands;
    const Uint32 band = SDL_MapRGB(s->format, b >> 24, (b >> 16) & 0xff, (b >> 8) & 0xff);
    int outside = 0, shown = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        Uint32 px = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffff;
        SDL_Point p{x, y};
        if (!SDL_PointInRect(&p, &r))
          outside += px != (band & 0xffffff);
        else
          shown += px != (band & 0xffffff);
      }
    EXPECT_EQ(outside, 0) << size.x << "×" << size.y << ": pixels drawn beside the stage";
    EXPECT_GT(shown, r.w * r.h / 2) << size.x << "×" << size.y << ": the stage is drawn";
  }
}

// A touch that begins beside the stage reaches nothing; one that begins on the stage and ends
// beside it ends at the stage's edge; a tap on the stage reaches what is under it.
TEST_F(WindowTest, OnlyTouchesThatBeginOnTheStageReachTheGame) {
  enum Where { OnString, ByEdge, OnRug };  // ByEdge: on the stage, at the string's height
  struct Case {
    const char* what;
    Where down, up;
    bool rugSprung;
  };
  const Case cases[] = {
      {"a tap on the string beside the stage", OnString, OnString, false},
      {"a slide from the stage onto the string", ByEdge, OnString, false},
      {"a slide from beside the stage onto the rug", OnString, OnRug, false},
      {"a tap on the rug on the stage", OnRug, OnRug, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(1280, 700);
    ASSERT_FALSE(HasFatalFailure());
    openStage1();
    Clip* himo = scene("himo");
    Clip* pit = scene("pit");
    ASSERT_TRUE(himo && pit);
    Rect string = scene("himo.hMc")->bounds(), rug = scene("pit.hMc")->bounds();
    ASSERT_GT(string.x, 640) << "the string stands right of the stage";
    const double rugX = (rug.x + std::min(rug.right(), 640.0)) / 2;  // the rug's part on the stage
    auto at = [&](Where w) {
      return w == OnString ? toWindow(string.centerX(), string.centerY())
             : w == ByEdge ? toWindow(630, string.centerY())
                           : toWindow(rugX, rug.centerY());
    };
    push(SDL_MOUSEBUTTONDOWN, at(c.down));
    push(SDL_MOUSEMOTION, at(c.up));
    push(SDL_MOUSEBUTTONUP, at(c.up));
    steps(3);
    EXPECT_EQ(himo->currentFrame(), 1) << "the string is sprung";
    EXPECT_EQ(pit->currentFrame(), c.rugSprung ? 2 : 1);
  }
}

// Minimised or hidden, the game hears its deactivate (the music stops) and then no tick runs;
// back, it hears its activate (the music starts again) and ticks on. Losing the focus alone
// changes nothing.
TEST_F(WindowTest, TheGameStandsStillInTheBackground) {
  struct Case {
    const char* what;
    Uint8 away, back;
    bool background;
  };
  const Case cases[] = {
      {"minimised", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, true},
      {"hidden", SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN, true},
      {"without the focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(400, 712);
    ASSERT_FALSE(HasFatalFailure());
    steps(20);
    const std::string* label = rt().root()->currentLabel();
    ASSERT_TRUE(label && *label == "home");
    RecordingSound& sound = *launch().recSound;
    ASSERT_TRUE(sound.musicPlaying());
    const int starts = sound.musicStarts();

    windowEvent(c.away);
    const std::uint64_t ticks = rt().tickCount();
    steps(30);
    EXPECT_EQ(window_->inBackground(), c.background);
    EXPECT_EQ(rt().tickCount(), c.background ? ticks : ticks + 30);
    EXPECT_EQ(sound.musicPlaying(), !c.background);

    windowEvent(c.back);
    steps(5);
    EXPECT_FALSE(window_->inBackground());
    EXPECT_EQ(rt().tickCount(), (c.background ? ticks : ticks + 30) + 5);
    EXPECT_TRUE(sound.musicPlaying());
    EXPECT_EQ(sound.musicStarts(), c.background ? starts + 1 : starts)
        << "the music from its start";
  }
}

}  // namespace
}  // namespace pel
