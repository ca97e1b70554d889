// Frame cost of a busy screen (tick plus a full software render at 640 × 1138) against a bare
// frame of the same size (clear and present only), heap allocations per steady frame, and the
// content load. Run: build/default/bench/pelmora_bench
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "sdl/SdlCanvas.h"
#include "services/Settings.h"
#include "sdl/SoftwareTarget.h"
#include "sdl/TtfMeasurer.h"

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
};

// Stage 3 in play with both items held: two per-frame hit tests, the bar, the scene, the banner.
void BusyFrame(benchmark::State& state) {
  Game g;
  g.ticks(12);
  g.rt->root()->gotoAndStop("st3");
  g.ticks(40);
  auto* ctl = dynamic_cast<StageController*>(g.rt->root()->find("game"));
  for (const char* p : {"bg.cm", "bg.bm"}) {
    Clip* pick = ctl->find(p);
    Rect b = pick->bounds();
    g.rt->postInput({RawInput::Type::Down, 0, b.centerX(), b.centerY()});
    g.rt->postInput({RawInput::Type::Up, 0, b.centerX(), b.centerY()});
    g.ticks(2);
    Rect c = ctl->find("itWin.closeBtn")->bounds();
    g.rt->postInput({RawInput::Type::Down, 0, c.centerX(), c.centerY()});
    g.rt->postInput({RawInput::Type::Up, 0, c.centerX(), c.centerY()});
    g.ticks(2);
  }
  auto target = SoftwareTarget::make(640, 1138);
  SdlCanvas canvas(target->renderer, kContent, findFont("BIZUDGothic-Regular.ttf"),
                   findFont("BIZUDGothic-Bold.ttf"));
  canvas.setSize(640, 1138);
  auto frame = [&] {
    g.rt->tick();
    SDL_SetRenderDrawColor(target->renderer, 0, 0, 0, 255);
    SDL_RenderClear(target->renderer);
    g.rt->render(canvas);
    SDL_RenderPresent(target->renderer);
  };
  for (int i = 0; i < 60; ++i) frame();  // every texture made, every list at its size
  long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["items"] = static_cast<double>(ctl->itemCount());
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(frames);
}
BENCHMARK(BusyFrame)->Unit(benchmark::kMicrosecond);

// The same screen without rendering: what the game itself costs per frame.
void BusyTick(benchmark::State& state) {
  Game g;
  g.ticks(12);
  g.rt->root()->gotoAndStop("st3");
  g.ticks(60);
  for (auto _ : state) g.rt->tick();
}
BENCHMARK(BusyTick)->Unit(benchmark::kMicrosecond);

void BareFrame(benchmark::State& state) {
  auto target = SoftwareTarget::make(640, 1138);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(target->renderer, 0, 0, 0, 255);
    SDL_RenderClear(target->renderer);
    SDL_RenderPresent(target->renderer);
  }
}
BENCHMARK(BareFrame)->Unit(benchmark::kMicrosecond);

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

}  // namespace
}  // namespace pel

BENCHMARK_MAIN();
