/*
 * Opens the window, picks a renderer and runs the loop that feeds input to the runtime, ticks it
 * and shows the result. The runtime draws into a DamageCanvas, whose finish() paints only the
 * changed rectangles. With a software renderer these land in the window's own surface and just
 * they are shown; with a GPU renderer they land in a kept texture that is copied whole to the
 * window. A change of size or a loss of render targets goes through applyLayout, which brings
 * canvas, runtime, game and frame texture to the same size.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>

#include "runtime/Runtime.h"
#include "sdl/DamageCanvas.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "services/StopSignal.h"

namespace pel {

namespace {
constexpr int kStageW = 640, kStageH = 1138;
constexpr Rgba kBackground = 0x1e1a2aff;

// The software renderer unless another is asked for (SDL_RENDER_DRIVER). Painting only what
// changed makes it cheap, and it draws straight into the window's own pixels, which stay from
// one frame to the next, without loading a GPU driver.
bool softwareChosen() {
  const char* want = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return !want || !*want || std::strcmp(want, "software") == 0;
}
}  // namespace

int runWindow(WindowGame& game, const std::string& contentDir, const FontFiles& fonts, int fps) {
  SDL_DisplayMode dm;
  int winH = 900;
  // Leaves 120 units of the desktop's height free. On a desktop 1080 high the window is min(1138,
  // 960) = 960 high and 960 * 640 / 1138 = 539 wide.
  if (SDL_GetDesktopDisplayMode(0, &dm) == 0) winH = std::min(kStageH, dm.h - 120);
  int winW = winH * kStageW / kStageH;
  SDL_Window* win = SDL_CreateWindow("ペルモラ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     winW, winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) {
    std::cerr << "pelmora: cannot open a window (" << SDL_GetError()
              << "); to play without one, run with --headless --script FILE (docs/driver.md)\n";
    return 1;
  }
  const bool software = softwareChosen();
  SDL_Renderer* ren = nullptr;
  if (!software) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_PRESENTVSYNC);
  // Reached for the software choice and also when the GPU renderer could not be made.
  if (!ren) {
    // The window's own pixels, not a GPU texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  }
  SDL_RendererInfo info;
  // The flags of the renderer actually made decide how frames are shown, not the one asked for.
  const bool inWindow =
      ren && SDL_GetRendererInfo(ren, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (!ren) {
    std::cerr << "pelmora: cannot draw in the window (" << SDL_GetError() << ")\n";
    SDL_DestroyWindow(win);
    return 1;
  }
  int screenW = kStageW, screenH = kStageH;
  double pixelScale = 1;
  SDL_Texture* frame = nullptr;  // a GPU renderer paints here and copies it to the window
  {
    // The canvases live in this inner scope so that their textures are destroyed before the
    // renderer.
    SdlCanvas canvas(ren, contentDir, fonts.regular, fonts.bold);
    DamageCanvas damage(canvas);
    auto layout = [&] {
      int ow, oh, ww, wh;
      SDL_GetRendererOutputSize(ren, &ow, &oh);
      SDL_GetWindowSize(win, &ww, &wh);
      screenW = ow;
      screenH = oh;
      // Mouse events come in window units but the runtime is fed pixels: a window 500 units wide
      // with 1000 pixels gives 2.
      pixelScale = ww > 0 ? double(ow) / ww : 1.0;
      // The smaller ratio fits the whole stage and the rest is split evenly. An output of 1280 by
      // 1138 gives sc = 1 and a left margin of (1280 - 640) / 2 = 320.
      double sc = std::min(double(ow) / kStageW, double(oh) / kStageH);
      return Affine::of((ow - kStageW * sc) / 2, (oh - kStageH * sc) / 2, sc, sc, 0);
    };
    Affine m = layout();
    // layout() has to run first, since it fills in the screen size passed here.
    Runtime& rt = game.start(screenW, screenH);
    auto applyLayout = [&] {
      m = layout();
      canvas.setSize(screenW, screenH);
      canvas.setStageToScreen(m);
      rt.setStageToScreen(m);
      game.resized(screenW, screenH, m.mapRect(0, 0, kStageW, kStageH));
      if (!inWindow) {
        if (frame) SDL_DestroyTexture(frame);
        frame = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screenW,
                                  screenH);
        if (!frame) std::cerr << "pelmora: cannot make the frame (" << SDL_GetError() << ")\n";
      }
      // A new frame texture holds no earlier picture, so the next frame cannot build on the old
      // pixels.
      damage.invalidate();
    };
    applyLayout();
    bool running = true, active = true;
    // Whole milliseconds, so 60 fps gives 16; an fps of zero or less counts as 1.
    const Uint64 frameMs = 1000 / static_cast<Uint64>(std::max(1, fps));
    Uint64 next = SDL_GetTicks64();
    std::map<SDL_FingerID, int> fingers;
    bool shown = false;  // the window's pixels must be shown again (uncovered)
    auto handle = [&](const SDL_Event& e) {
      auto post = [&](RawInput::Type t, int id, double x, double y) {
        rt.postInput({t, id, x * pixelScale, y * pixelScale});
      };
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // SDL also reports touches as mouse events; those are dropped here because the finger
          // events already deliver them.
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
          // The mouse posts as id 0 and fingers are numbered from 100, so the two do not mix.
          int id;
          auto it = fingers.find(e.tfinger.fingerId);
          if (it == fingers.end())
            id = fingers[e.tfinger.fingerId] = 100 + static_cast<int>(fingers.size());
          else
            id = it->second;
          RawInput::Type t = e.type == SDL_FINGERDOWN ? RawInput::Type::Down
                             : e.type == SDL_FINGERUP ? RawInput::Type::Up
                                                      : RawInput::Type::Move;
          // Finger positions are fractions of the window, so they are scaled by the pixel size and
          // not by pixelScale.
          rt.postInput({t, id, e.tfinger.x * screenW, e.tfinger.y * screenH});
          if (t == RawInput::Type::Up) fingers.erase(e.tfinger.fingerId);
          break;
        }
        case SDL_WINDOWEVENT: {
          auto w = e.window.event;
          bool nowActive = active;
          if (w == SDL_WINDOWEVENT_FOCUS_LOST || w == SDL_WINDOWEVENT_MINIMIZED) nowActive = false;
          if (w == SDL_WINDOWEVENT_FOCUS_GAINED || w == SDL_WINDOWEVENT_RESTORED) nowActive = true;
          // Minimising can bring both a minimised and a focus-lost event; the game hears of the
          // change once.
          if (nowActive != active) {
            active = nowActive;
            game.activeChanged(active);
          }
          if (w == SDL_WINDOWEVENT_SIZE_CHANGED) applyLayout();
          if (w == SDL_WINDOWEVENT_EXPOSED) shown = true;
          break;
        }
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: {
          // Cleared explicitly because setSize keeps the textures when the size is the same.
          canvas.clearCache();
          applyLayout();
          break;
        }
        default:
          break;
      }
    };
    // The game ticks at the frame rate; between ticks the loop sleeps until an event comes or
    // the next tick is due. A tick that changes nothing on screen paints and shows nothing.
    while (running) {
      if (stopSignal()) break;  // SIGTERM or SIGINT: end like a closed window
      SDL_Event e;
      Uint64 now = SDL_GetTicks64();
      if (now < next) {
        // After one event the loop starts over, so the stop signal and the time are checked again
        // before the tick.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(next - now))) handle(e);
        continue;
      }
      while (SDL_PollEvent(&e)) handle(e);
      if (!running) break;
      rt.tick();
      rt.render(damage);
      if (inWindow) {
        if (damage.finish(kBackground)) {
          // SDL may still hold batched draw commands; they must reach the surface before its
          // rectangles are shown.
          SDL_RenderFlush(ren);
          const auto& rects = damage.damage();
          SDL_UpdateWindowSurfaceRects(win, rects.data(), static_cast<int>(rects.size()));
        } else if (shown) {
          // Nothing was painted, but the surface still holds the last picture, so an uncovered
          // window just shows it again.
          SDL_UpdateWindowSurface(win);
        }
      } else if (frame) {
        SDL_SetRenderTarget(ren, frame);
        bool painted = damage.finish(kBackground);
        SDL_SetRenderTarget(ren, nullptr);
        if (painted || shown) {
          // The whole frame is copied because the window's back buffer need not keep its pixels
          // after a present.
          SDL_RenderCopy(ren, frame, nullptr, nullptr);
          SDL_RenderPresent(ren);
        }
      }
      shown = false;
      // With 16 ms ticks and a due time of 100, a tick at 105 makes the next due at 116; a tick at
      // 200 makes it 216.
      next += frameMs;
      if (next <= now) next = now + frameMs;  // fell behind: no burst of ticks to catch up
    }
    // The game ends while the canvases and the renderer still exist.
    game.stop();
  }
  if (frame) SDL_DestroyTexture(frame);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  return 0;
}

}  // namespace pel
