#include "App.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/Launch.h"
#include "frame/InventoryHolder.h"
#include "frame/Register.h"
#include "platform/Content.h"
#include "platform/Logs.h"
#include "platform/Runtime.h"
#include "platform/SdlCanvas.h"
#include "platform/Settings.h"
#include "platform/SoftwareTarget.h"
#include "platform/TtfMeasurer.h"
#include "platform/driver/ScriptDriver.h"

#ifndef PELMORA_CONTENT_DIR
#define PELMORA_CONTENT_DIR "content"
#endif

namespace pel {

namespace fs = std::filesystem;

namespace {

constexpr int kStageW = 640, kStageH = 1138;

struct Options {
  bool help = false, headless = false, checkContent = false;
  std::string script, saveDir, settingsFile, device, manufacturer, contentDir;
  int fps = 0, frames = 300;
};

const char* kHelp = R"(Usage: pelmora [options]
  --help               show this list and exit
  --headless           run without a window and without an audio device, as fast as it can
  --script FILE        drive the headless game with a test script (see docs/driver.md)
  --frames N           headless without a script: run N frames, then exit (default 300)
  --save-dir DIR       folder of the save record (default: the per-user data folder)
  --settings FILE      settings file to use instead of the shipped content/settings.json
  --device OS          android, ios or other (default: the settings' device, android)
  --manufacturer STR   the device manufacturer string (default: the settings')
  --fps N              frames per second (default: the settings', 30)
  --content DIR        the content folder (default: the one shipped beside the game)
  --check-content      only load and check the content and the settings, then exit
)";

bool parse(int argc, char** argv, Options& o, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        err = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto intValue = [&](int& out, int lo, int hi) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || n < lo || n > hi) {
        err = a + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<int>(n);
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--check-content")
      o.checkContent = true;
    else if (a == "--script")
      ok = value(o.script);
    else if (a == "--save-dir")
      ok = value(o.saveDir);
    else if (a == "--settings")
      ok = value(o.settingsFile);
    else if (a == "--device")
      ok = value(o.device);
    else if (a == "--manufacturer")
      ok = value(o.manufacturer);
    else if (a == "--content")
      ok = value(o.contentDir);
    else if (a == "--fps")
      ok = intValue(o.fps, 1, 240);
    else if (a == "--frames")
      ok = intValue(o.frames, 0, 100000000);
    else {
      err = "unknown option " + a + " (see --help)";
      return false;
    }
    if (!ok) return false;
  }
  if (!o.device.empty() && o.device != "android" && o.device != "ios" && o.device != "other") {
    err = "--device takes android, ios or other";
    return false;
  }
  if (!o.script.empty()) o.headless = true;
  return true;
}

std::string defaultContentDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
  for (fs::path p : {exe.parent_path() / "content", fs::path(PELMORA_CONTENT_DIR)})
    if (fs::is_directory(p, ec)) return p.string();
  return "content";
}

std::string defaultSaveDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    return (fs::path(x) / "pelmora").string();
  if (const char* h = std::getenv("HOME"); h && *h)
    return (fs::path(h) / ".local/share/pelmora").string();
  return "pelmora-data";
}

Os osOf(const std::string& s) {
  return s == "ios" ? Os::Ios : s == "other" ? Os::Other : Os::Android;
}

class App {
 public:
  App(Options o, Settings s, Content c, ClipFactory f)
      : opt_(std::move(o)),
        settings_(std::move(s)),
        content_(std::move(c)),
        factory_(std::move(f)) {}

  std::unique_ptr<Launch> launch(bool desktop) {
    LaunchOptions lo;
    lo.desktop = desktop;
    lo.saveDir = opt_.saveDir;
    if (!opt_.device.empty()) lo.os = osOf(opt_.device);
    lo.manufacturer = opt_.manufacturer;
    lo.screenW = screenW_;
    lo.screenH = screenH_;
    lo.fps = fps();
    lo.clockOffsetMs = clockMs_;
    return Launch::make(content_, factory_, settings_, log_, lo);
  }

  int fps() const { return opt_.fps ? opt_.fps : settings_.fps; }

  int runHeadless() {
    screenW_ = kStageW;
    screenH_ = kStageH;
    auto L = launch(false);
    if (opt_.script.empty()) {
      for (int i = 0; i < opt_.frames; ++i) L->rt->tick();
      return 0;
    }
    Session s;
    auto bind = [&] {
      s.rt = L->rt.get();
      s.ads = L->ads.get();
      s.sound = L->recSound.get();
      s.web = L->web.get();
      s.browser = L->browser.get();
      s.share = L->share.get();
      s.saves = L->saves.get();
      s.device = L->device.get();
    };
    bind();
    s.restart = [&] {
      clockMs_ = L->frameClock->nowMs() - FrameClock::kEpochMs + 1000;  // time goes on
      L.reset();
      L = launch(false);
      bind();
    };
    s.shot = [&](const std::string& png, std::string& error) { return shot(*L, png, error); };
    s.itemCount = [&] {
      auto* h =
          L->rt->root() ? dynamic_cast<InventoryHolder*>(L->rt->root()->find("game")) : nullptr;
      return h ? h->itemCount() : 0;
    };
    s.itemAt = [&](int i) -> Clip* {
      auto* h = dynamic_cast<InventoryHolder*>(L->rt->root()->find("game"));
      return h ? h->itemAt(i) : nullptr;
    };
    ScriptDriver driver(s, std::cout, std::cerr);
    return driver.runFile(opt_.script);
  }

  bool shot(Launch& L, const std::string& png, std::string& error) {
    if (!target_) {
      target_ = SoftwareTarget::make(kStageW, kStageH);
      if (!target_) {
        error = "cannot make an offscreen renderer";
        return false;
      }
      canvas_ = std::make_unique<SdlCanvas>(target_->renderer, content_.dir, fontPath_);
      canvas_->setSize(kStageW, kStageH);
    }
    canvas_->setStageToScreen(Affine{});
    SDL_SetRenderDrawColor(target_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(target_->renderer);
    L.rt->render(*canvas_);
    if (!canvas_->savePng(png)) {
      error = "cannot write the picture";
      return false;
    }
    return true;
  }

  int runDesktop() {
    SDL_DisplayMode dm;
    int winH = 900;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) winH = std::min(kStageH, dm.h - 120);
    int winW = winH * kStageW / kStageH;
    SDL_Window* win = SDL_CreateWindow("ペルモラ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       winW, winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
      std::cerr << "pelmora: cannot open a window (" << SDL_GetError() << "); try --headless\n";
      return 1;
    }
    SDL_Renderer* ren =
        SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!ren) {
      std::cerr << "pelmora: cannot draw in the window (" << SDL_GetError() << ")\n";
      SDL_DestroyWindow(win);
      return 1;
    }
    SdlCanvas canvas(ren, content_.dir, fontPath_);
    auto layout = [&] {
      int ow, oh, ww, wh;
      SDL_GetRendererOutputSize(ren, &ow, &oh);
      SDL_GetWindowSize(win, &ww, &wh);
      screenW_ = ow;
      screenH_ = oh;
      pixelScale_ = ww > 0 ? double(ow) / ww : 1.0;
      double sc = std::min(double(ow) / kStageW, double(oh) / kStageH);
      return Affine::of((ow - kStageW * sc) / 2, (oh - kStageH * sc) / 2, sc, sc, 0);
    };
    Affine m = layout();
    auto L = launch(true);
    auto applyLayout = [&] {
      m = layout();
      canvas.setSize(screenW_, screenH_);
      canvas.setStageToScreen(m);
      L->rt->setStageToScreen(m);
      L->ads->setScreenSize(screenW_, screenH_);
      L->share->setScreenSize(screenW_, screenH_);
      L->device->setScreenSize(screenW_, screenH_);
    };
    applyLayout();
    bool running = true, active = true;
    const Uint64 frameMs = 1000 / static_cast<Uint64>(fps());
    Uint64 next = SDL_GetTicks64();
    std::map<SDL_FingerID, int> fingers;
    while (running) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        auto post = [&](RawInput::Type t, int id, double x, double y) {
          L->rt->postInput({t, id, x * pixelScale_, y * pixelScale_});
        };
        switch (e.type) {
          case SDL_QUIT:
            running = false;
            break;
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            post(e.type == SDL_MOUSEBUTTONDOWN ? RawInput::Type::Down : RawInput::Type::Up, 0,
                 e.button.x, e.button.y);
            break;
          case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            post(RawInput::Type::Move, 0, e.motion.x, e.motion.y);
            break;
          case SDL_FINGERDOWN:
          case SDL_FINGERMOTION:
          case SDL_FINGERUP: {
            int id;
            auto it = fingers.find(e.tfinger.fingerId);
            if (it == fingers.end())
              id = fingers[e.tfinger.fingerId] = 100 + static_cast<int>(fingers.size());
            else
              id = it->second;
            RawInput::Type t = e.type == SDL_FINGERDOWN ? RawInput::Type::Down
                               : e.type == SDL_FINGERUP ? RawInput::Type::Up
                                                        : RawInput::Type::Move;
            L->rt->postInput({t, id, e.tfinger.x * screenW_, e.tfinger.y * screenH_});
            if (t == RawInput::Type::Up) fingers.erase(e.tfinger.fingerId);
            break;
          }
          case SDL_WINDOWEVENT: {
            auto w = e.window.event;
            bool nowActive = active;
            if (w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED)
              nowActive = false;
            if (w == SDL_WINDOWEVENT_FOCUS_GAINED || w == SDL_WINDOWEVENT_RESTORED)
              nowActive = true;
            if (nowActive != active) {
              active = nowActive;
              Event ev;
              ev.kind = active ? EventKind::Activate : EventKind::Deactivate;
              L->rt->post(L->device.get(), ev);
            }
            if (w == SDL_WINDOWEVENT_SIZE_CHANGED) applyLayout();
            break;
          }
          default:
            break;
        }
      }
      L->rt->tick();
      SDL_SetRenderDrawColor(ren, 0x1e, 0x1a, 0x2a, 255);
      SDL_RenderClear(ren);
      L->rt->render(canvas);
      SDL_RenderPresent(ren);
      next += frameMs;
      Uint64 now = SDL_GetTicks64();
      if (next > now)
        SDL_Delay(static_cast<Uint32>(next - now));
      else
        next = now;
    }
    L.reset();
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
    return 0;
  }

  std::string fontPath_;

 private:
  Options opt_;
  Settings settings_;
  Content content_;
  ClipFactory factory_;
  StderrLog log_;
  int screenW_ = kStageW, screenH_ = kStageH;
  double pixelScale_ = 1;
  std::int64_t clockMs_ = 0;
  std::unique_ptr<SoftwareTarget> target_;
  std::unique_ptr<SdlCanvas> canvas_;
};

bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

}  // namespace

int runApp(int argc, char** argv) {
  Options opt;
  std::string err;
  if (!parse(argc, argv, opt, err)) {
    std::cerr << "pelmora: " << err << "\n";
    return 2;
  }
  if (opt.help) {
    std::cout << kHelp;
    return 0;
  }
  if (opt.contentDir.empty()) opt.contentDir = defaultContentDir(argv[0]);
  if (opt.saveDir.empty()) opt.saveDir = defaultSaveDir();
  if (opt.settingsFile.empty())
    opt.settingsFile = (fs::path(opt.contentDir) / "settings.json").string();

  if (!opt.headless && !opt.checkContent && !hasDisplay()) {
    std::cerr << "pelmora: no display found; run with --headless to play without a window\n";
    return 1;
  }
  if (opt.headless || opt.checkContent) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  auto settings = Settings::load(opt.settingsFile, err);
  if (!settings) {
    std::cerr << "pelmora: " << err << "\n";
    return 1;
  }
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (!opt.headless && !opt.checkContent) flags |= SDL_INIT_VIDEO | SDL_INIT_AUDIO;
  if (SDL_Init(flags) != 0) {
    std::cerr << "pelmora: cannot start SDL: " << SDL_GetError() << "\n";
    return 1;
  }
  if (TTF_Init() != 0) {
    std::cerr << "pelmora: cannot start the font renderer: " << TTF_GetError() << "\n";
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  int rc = 0;
  {
    ClipFactory factory;
    registerGame(factory);
    // Texts are measured with the game font when it is there; the content check names it
    // when it is missing.
    std::string fontPath = findFont("ipag.ttf");
    std::unique_ptr<TtfMeasurer> measurer;
    if (!fontPath.empty()) measurer = std::make_unique<TtfMeasurer>(fontPath);
    std::optional<Content> content = loadContent(opt.contentDir, factory, measurer.get(), err);
    measurer.reset();
    if (!content) {
      std::cerr << "pelmora: content: " << err << "\n";
      rc = 1;
    } else if (opt.checkContent) {
      std::cout << "content ok: " << content->defs.size() << " clip classes, "
                << content->graphics.size() << " graphics, " << content->sounds.size()
                << " sounds\n";
    } else {
      fontPath = findFont(content->font);
      App app(opt, std::move(*settings), std::move(*content), std::move(factory));
      app.fontPath_ = fontPath;
      rc = opt.headless ? app.runHeadless() : app.runDesktop();
    }
  }
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  return rc;
}

}  // namespace pel
