#include "sdl/DesktopWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "services/StopSignal.h"

namespace pel {

namespace {
constexpr int kStageW = 640, kStageH = 1138;

// The software renderer unless another is asked for (SDL_RENDER_DRIVER). Painting only what
// changed makes it cheap, and it draws straight into the window's own pixels, which stay from
// one frame to the next, without loading a GPU driver.
bool softwareChosen() {
  const char* want = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return !want || !*want || std::strcmp(want, "software") == 0;
}

void setColour(SDL_Renderer* ren, Rgba c) {
  SDL_SetRenderDrawColor(ren, (c >> 24) & 0xff, (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
}
}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(WindowGame& game, const std::string& contentDir,
                                                   const FontFiles& fonts, int w, int h,
                                                   std::string& error) {
  if (w <= 0 || h <= 0) {
    SDL_DisplayMode dm;
    h = 900;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) h = std::min(kStageH, dm.h - 120);
    h = std::max(h, 200);
    w = h * kStageW / kStageH;
  }
  SDL_Window* win = SDL_CreateWindow("ペルモラ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                     h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return nullptr;
  }
  SDL_Renderer* ren = nullptr;
  if (!softwareChosen()) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!ren) {
    // The window's own pixels, not a GPU texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!ren) {
    error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    SDL_DestroyWindow(win);
    return nullptr;
  }
  SDL_RendererInfo info;
  const bool inWindow =
      SDL_GetRendererInfo(ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  return std::unique_ptr<DesktopWindow>(
      new DesktopWindow(game, win, ren, inWindow, contentDir, fonts));
}

DesktopWindow::DesktopWindow(WindowGame& game, SDL_Window* win, SDL_Renderer* ren, bool inWindow,
                             const std::string& contentDir, const FontFiles& fonts)
    : game_(game),
      win_(win),
      ren_(ren),
      inWindow_(inWindow),
      canvas_(std::make_unique<SdlCanvas>(ren, contentDir, fonts.regular, fonts.bold)),
      damage_(std::make_unique<DamageCanvas>(*canvas_)) {
  layout();
  rt_ = &game_.start(stage_.w, stage_.h);
  layout();
}

DesktopWindow::~DesktopWindow() {
  if (rt_) game_.stop();  // the game goes before the window it draws in
  damage_.reset();
  canvas_.reset();
  if (frame_) SDL_DestroyTexture(frame_);
  SDL_DestroyRenderer(ren_);
  SDL_DestroyWindow(win_);
}

// The stage at the largest scale that fits, centred on whole pixels. The game sees the stage's
// rectangle as its screen.
void DesktopWindow::layout() {
  int ww = 0, wh = 0;
  SDL_GetRendererOutputSize(ren_, &outW_, &outH_);
  SDL_GetWindowSize(win_, &ww, &wh);
  outW_ = std::max(1, outW_);
  outH_ = std::max(1, outH_);
  pixelScale_ = ww > 0 ? double(outW_) / ww : 1.0;
  const double scale = std::min(double(outW_) / kStageW, double(outH_) / kStageH);
  const int w = std::clamp(static_cast<int>(std::lround(kStageW * scale)), 1, outW_);
  const int h = std::clamp(static_cast<int>(std::lround(kStageH * scale)), 1, outH_);
  stage_ = {(outW_ - w) / 2, (outH_ - h) / 2, w, h};
  // The stage fills its whole pixels exactly (the two scales differ by under a pixel's worth).
  const Affine m = Affine::of(0, 0, double(w) / kStageW, double(h) / kStageH, 0);
  canvas_->setSize(w, h);
  canvas_->setStageToScreen(m);
  if (!inWindow_) {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!frame_) std::cerr << "pelmora: cannot make the frame (" << SDL_GetError() << ")\n";
  }
  repaint_ = true;
  if (!rt_) return;
  rt_->setStageToScreen(m);
  game_.resized(w, h, Rect::of(0, 0, w, h));
}

// A pointer event at (x, y) in the window's drawable pixels.
void DesktopWindow::pointer(RawInput::Type type, int id, double x, double y) {
  x -= stage_.x;
  y -= stage_.y;
  const bool onStage = x >= 0 && y >= 0 && x < stage_.w && y < stage_.h;
  auto it = down_.find(id);
  bool began = onStage;  // a hovering mouse, or a lift that was never seen going down
  switch (type) {
    case RawInput::Type::Down:
      if (it != down_.end()) return;
      down_[id] = onStage;
      break;
    case RawInput::Type::Move:
      if (it != down_.end()) began = it->second;
      break;
    case RawInput::Type::Up:
      if (it != down_.end()) {
        began = it->second;
        down_.erase(it);
      }
      break;
  }
  if (!began) return;
  x = std::clamp(x, 0.0, stage_.w - 1.0);
  y = std::clamp(y, 0.0, stage_.h - 1.0);
  rt_->postInput({type, id, x, y});
}

void DesktopWindow::windowEvent(const SDL_WindowEvent& e) {
  const bool wasAway = inBackground();
  switch (e.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      hidden_ = false;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      layout();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      reshow_ = true;
      break;
    default:
      break;
  }
  if (inBackground() == wasAway) return;
  game_.activeChanged(!inBackground());
  if (inBackground()) {
    rt_->deliverEvents();  // the deactivate is heard now; then nothing runs
  } else {
    repaint_ = true;  // what was shown may be gone
  }
}

void DesktopWindow::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      pointer(e.type == SDL_MOUSEBUTTONDOWN ? RawInput::Type::Down : RawInput::Type::Up, 0,
              e.button.x * pixelScale_, e.button.y * pixelScale_);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      pointer(RawInput::Type::Move, 0, e.motion.x * pixelScale_, e.motion.y * pixelScale_);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int id;
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end())
        id = fingers_[e.tfinger.fingerId] = 100 + static_cast<int>(fingers_.size());
      else
        id = it->second;
      RawInput::Type t = e.type == SDL_FINGERDOWN ? RawInput::Type::Down
                         : e.type == SDL_FINGERUP ? RawInput::Type::Up
                                                  : RawInput::Type::Move;
      pointer(t, id, e.tfinger.x * outW_, e.tfinger.y * outH_);
      if (t == RawInput::Type::Up) fingers_.erase(e.tfinger.fingerId);
      break;
    }
    case SDL_WINDOWEVENT:
      windowEvent(e.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      canvas_->clearCache();
      layout();
      break;
    default:
      break;
  }
}

// Paints what changed on the stage, or the whole window after a new layout, and shows it.
void DesktopWindow::paint() {
  rt_->render(*damage_);
  if (repaint_) damage_->invalidate();
  if (inWindow_) {
    if (repaint_) {
      setColour(ren_, kBands);
      SDL_RenderClear(ren_);  // the whole window, whatever the viewport
    }
    SDL_RenderSetViewport(ren_, &stage_);
    const bool painted = damage_->finish(kBands);
    if (painted) SDL_RenderFlush(ren_);
    if (repaint_ || reshow_) {
      SDL_UpdateWindowSurface(win_);
    } else if (painted) {
      std::vector<SDL_Rect> rects = damage_->damage();
      for (SDL_Rect& r : rects) r.x += stage_.x, r.y += stage_.y;
      SDL_UpdateWindowSurfaceRects(win_, rects.data(), static_cast<int>(rects.size()));
    }
  } else if (frame_) {
    SDL_SetRenderTarget(ren_, frame_);
    const bool painted = damage_->finish(kBands);
    SDL_SetRenderTarget(ren_, nullptr);
    if (painted || repaint_ || reshow_) {
      setColour(ren_, kBands);
      SDL_RenderClear(ren_);
      SDL_RenderCopy(ren_, frame_, nullptr, &stage_);
      SDL_RenderPresent(ren_);
    }
  }
  repaint_ = reshow_ = false;
}

bool DesktopWindow::step() {
  SDL_Event e;
  while (running_ && SDL_PollEvent(&e)) handle(e);
  if (!running_) return false;
  if (inBackground()) return true;
  rt_->tick();
  paint();
  return true;
}

// The game ticks at the frame rate; between ticks the loop sleeps until an event comes or the
// next tick is due. A tick that changes nothing on screen paints and shows nothing.
void DesktopWindow::run(int fps) {
  const Uint64 frameMs = 1000 / static_cast<Uint64>(std::max(1, fps));
  Uint64 next = SDL_GetTicks64();
  while (running_) {
    if (stopSignal()) break;  // SIGTERM or SIGINT: end like a closed window
    SDL_Event e;
    Uint64 now = SDL_GetTicks64();
    if (now < next || inBackground()) {
      // In the background only events are waited for, a frame's time at most (a stop signal
      // is seen within a frame).
      Uint64 wait = now < next ? next - now : frameMs;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(wait))) handle(e);
      if (now >= next) next = SDL_GetTicks64() + frameMs;
      continue;
    }
    if (!step()) break;
    next += frameMs;
    if (next <= now) next = now + frameMs;  // fell behind: no burst of ticks to catch up
  }
}

int runWindow(WindowGame& game, const std::string& contentDir, const FontFiles& fonts, int fps) {
  std::string error;
  auto window = DesktopWindow::open(game, contentDir, fonts, 0, 0, error);
  if (!window) {
    std::cerr << "pelmora: " << error
              << "; to play without one, run with --headless --script FILE (docs/driver.md)\n";
    return 1;
  }
  window->run(fps);
  return 0;
}

}  // namespace pel
