// Frame costs at 640 × 1138 with the software renderer, side by side with a bare frame (clear
// and present only): still screens, a busy one, the album easing, draw calls by the thousand,
// heap allocations per steady frame, the content load and the first frame.
// Run: SDL_VIDEODRIVER=dummy build/default/bench/pelmora_bench
// Every frame benchmark reports `x_bare`, its time over BareFrame's (which runs first).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/InventoryHolder.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "sdl/DamageCanvas.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "sdl/SoftwareTarget.h"
#include "sdl/TtfMeasurer.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace {
std::atomic<long> allocations{0};
}

// Counting allocations needs a replaced global operator new; free() matches its malloc().
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace pel {
namespace {

const std::string kContent = std::string(PELMORA_SOURCE_DIR) + "/content";

struct Game {
  StderrLog log;
  ClipFactory factory;
  std::unique_ptr<TtfMeasurer> measurer;
  std::optional<Content> content;
  std::optional<Settings> settings;
  std::unique_ptr<Launch> launch;
  Runtime* rt = nullptr;

  Game() {
    registerGame(factory);
    std::string err;
    measurer = std::make_unique<TtfMeasurer>(findFont("BIZUDGothic-Regular.ttf"),
                                             findFont("BIZUDGothic-Bold.ttf"));
    content = loadContent(kContent, factory, measurer.get(), err);
    settings = Settings::load(kContent + "/settings.json", err);
    if (!content || !settings) {
      std::fprintf(stderr, "%s\n", err.c_str());
      std::exit(1);
    }
    auto dir = std::filesystem::temp_directory_path() / "pelmora-bench";
    std::filesystem::remove_all(dir);
    LaunchOptions lo;
    lo.saveDir = dir.string();
    launch = Launch::make(*content, factory, *settings, log, lo);
    rt = launch->rt.get();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) rt->tick();
  }
  void until(const char* label) {
    for (int i = 0; i < 3000; ++i) {
      const std::string* l = rt->root()->currentLabel();
      if (l && *l == label) return;
      rt->tick();
    }
    std::fprintf(stderr, "never reached %s\n", label);
    std::exit(1);
  }
  Clip* find(const char* path) { return rt->root()->find(path); }
  void touch(RawInput::Type t, double x, double y) { rt->postInput({t, 0, x, y}); }
  void tap(Clip* c) {
    Rect b = c->bounds();
    touch(RawInput::Type::Down, b.centerX(), b.centerY());
    touch(RawInput::Type::Up, b.centerX(), b.centerY());
    ticks(2);
  }
};

// The software target and the canvas that paints only what changed, as the window has them.
struct Screen {
  std::unique_ptr<SoftwareTarget> target = SoftwareTarget::make(640, 1138);
  SdlCanvas canvas{target->renderer, kContent, findFont("BIZUDGothic-Regular.ttf"),
                   findFont("BIZUDGothic-Bold.ttf")};
  DamageCanvas damage{canvas};
  Screen() { canvas.setSize(640, 1138); }
  // One frame as the window makes it: tick, record, paint what changed, present if painted.
  void frame(Runtime& rt) {
    rt.tick();
    rt.render(damage);
    if (damage.finish(0x000000ff)) SDL_RenderPresent(target->renderer);
  }
};

double bareSeconds = 0;  // BareFrame's time per frame, measured first

// Times the loop and reports the time against a bare frame, the allocations per frame and the
// draw calls that changed per frame.
template <class Frame>
void measure(benchmark::State& state, Frame&& frame, const DamageCanvas* damage = nullptr) {
  for (int i = 0; i < 60; ++i) frame();  // every texture made, every list at its size
  long before = allocations.load();
  long frames = 0;
  double changed = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    ++frames;
    if (damage) changed += static_cast<double>(damage->changedCalls());
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double n = static_cast<double>(std::max(1L, frames));
  state.counters["allocs_per_frame"] = static_cast<double>(allocations.load() - before) / n;
  if (bareSeconds > 0) state.counters["x_bare"] = secs / n / bareSeconds;
  if (damage) state.counters["changed_calls"] = changed / n;
}

void BareFrame(benchmark::State& state) {
  auto target = SoftwareTarget::make(640, 1138);
  auto t0 = std::chrono::steady_clock::now();
  long frames = 0;
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target->renderer, 0, 0, 0, 255);
    SDL_RenderClear(target->renderer);
    SDL_RenderPresent(target->renderer);
    ++frames;
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  bareSeconds = secs / static_cast<double>(std::max(1L, frames));
}
BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

// The home screen with the promotion window open over its veil: nothing moves.
void StillHome(benchmark::State& state) {
  Game g;
  g.until("home");
  g.ticks(30);
  Screen s;
  measure(
      state, [&] { s.frame(*g.rt); }, &s.damage);
}
BENCHMARK(StillHome)->Unit(benchmark::kMicrosecond);

Game* stage3(Game& g) {
  g.until("home");
  g.rt->root()->gotoAndStop("st3");
  g.ticks(40);
  return &g;
}

// Stage 3 in play, nobody touching.
void StillStage3(benchmark::State& state) {
  Game g;
  stage3(g);
  Screen s;
  measure(
      state, [&] { s.frame(*g.rt); }, &s.damage);
}
BENCHMARK(StillStage3)->Unit(benchmark::kMicrosecond);

// The same screen painted whole every frame, as before only changes were painted.
void WholeStage3(benchmark::State& state) {
  Game g;
  stage3(g);
  Screen s;
  measure(state, [&] {
    g.rt->tick();
    SDL_SetRenderDrawColor(s.target->renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.target->renderer);
    g.rt->render(s.canvas);
    SDL_RenderPresent(s.target->renderer);
  });
}
BENCHMARK(WholeStage3)->Unit(benchmark::kMicrosecond);

// Stage 3 busy: both items picked up, the item window opening (its tween), and the first item
// dragged back and forth across the scene, let go and taken again every 12 frames (the ripple
// plays at every let-go).
void BusyFrame(benchmark::State& state) {
  Game g;
  stage3(g);
  auto* ctl = dynamic_cast<StageController*>(g.find("game"));
  for (const char* p : {"bg.cm", "bg.bm"}) {
    g.tap(ctl->find(p));
    g.tap(ctl->find("itWin.closeBtn"));
  }
  Screen s;
  Rect slot = ctl->itemAt(0)->bounds();
  int step = 0;
  bool windowOpened = false;
  measure(
      state,
      [&] {
        int k = step++ % 24;
        double x = slot.centerX() + (k < 12 ? k : 24 - k) * 20.0;
        double y = slot.centerY() - 300 - (k % 12) * 5.0;
        if (k % 12 == 0) {
          g.touch(RawInput::Type::Up, x, y);
          g.touch(RawInput::Type::Down, slot.centerX(), slot.centerY());
        } else {
          g.touch(RawInput::Type::Move, x, y);
        }
        s.frame(*g.rt);
        if (!windowOpened && step == 30) {  // the item window tweens open as measuring starts
          windowOpened = true;
          Rect b = ctl->itemAt(1)->bounds();  // a second finger taps the other item
          g.rt->postInput({RawInput::Type::Down, 1, b.centerX(), b.centerY()});
          g.rt->postInput({RawInput::Type::Up, 1, b.centerX(), b.centerY()});
        }
      },
      &s.damage);
  state.counters["items"] = static_cast<double>(ctl->itemCount());
}
BENCHMARK(BusyFrame)->Unit(benchmark::kMicrosecond);

// The album while its pages ease: a swipe every 30 frames, one way then the other.
void AlbumEase(benchmark::State& state) {
  Game g;
  g.until("home");
  g.tap(g.find("cm.cmwind_btn"));
  g.tap(g.find("homeMc.stBtn"));
  g.until("select");
  g.tap(g.find("selectMc.album"));
  g.until("album");
  Screen s;
  int step = 0;
  measure(
      state,
      [&] {
        int k = step++ % 60;
        double from = k < 30 ? 500 : 140, to = k < 30 ? 140 : 500;
        if (k % 30 == 0) g.touch(RawInput::Type::Down, from, 600);
        if (k % 30 > 0 && k % 30 < 5)
          g.touch(RawInput::Type::Move, from + (to - from) * (k % 30) / 4, 600);
        if (k % 30 == 5) g.touch(RawInput::Type::Up, to, 600);
        s.frame(*g.rt);
      },
      &s.damage);
}
BENCHMARK(AlbumEase)->Unit(benchmark::kMicrosecond);

// Cost against the number of draw calls: N small pictures on a grid, one of them moving.
void DrawnClips(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Screen s;
  Graphic dot;
  dot.kind = Graphic::Kind::Ellipse;
  dot.w = dot.h = 12;
  dot.fill = "#c08040";
  Graphic back;
  back.kind = Graphic::Kind::Rect;
  back.w = 640;
  back.h = 1138;
  back.fill = "#ffeecc";
  int step = 0;
  measure(
      state,
      [&] {
        s.damage.drawGraphic(back, Affine{}, 1);
        for (int i = 0; i < n; ++i) {
          double x = (i * 37) % 620, y = (i * 53 / 17) % 1120;
          if (i == 0) x += step % 200;
          s.damage.drawGraphic(dot, Affine::of(x, y, 1, 1, 0), 1);
        }
        ++step;
        if (s.damage.finish(0x000000ff)) SDL_RenderPresent(s.target->renderer);
      },
      &s.damage);
}
BENCHMARK(DrawnClips)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The game itself per frame, without drawing.
void BusyTick(benchmark::State& state) {
  Game g;
  stage3(g);
  for (auto _ : state) g.rt->tick();
}
BENCHMARK(BusyTick)->Unit(benchmark::kMicrosecond);

void ContentLoad(benchmark::State& state) {
  ClipFactory f;
  registerGame(f);
  TtfMeasurer m(findFont("BIZUDGothic-Regular.ttf"));
  for (auto _ : state) {
    std::string err;
    auto c = loadContent(kContent, f, &m, err);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(ContentLoad)->Unit(benchmark::kMillisecond);

// The first home frame on a new canvas: every picture on screen rasterised, then painted.
void FirstFrame(benchmark::State& state) {
  Game g;
  g.until("home");
  for (auto _ : state) {
    Screen s;
    s.frame(*g.rt);
  }
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pel

BENCHMARK_MAIN();
