#include <SDL.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "runtime/Runtime.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "services/StopSignal.h"

namespace pel {

namespace {
constexpr int kStageW = 640, kStageH = 1138;
}

int runWindow(WindowGame& game, const std::string& contentDir, const FontFiles& fonts, int fps) {
  SDL_DisplayMode dm;
  int winH = 900;
  if (SDL_GetDesktopDisplayMode(0, &dm) == 0) winH = std::min(kStageH, dm.h - 120);
  int winW = winH * kStageW / kStageH;
  SDL_Window* win = SDL_CreateWindow("ペルモラ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     winW, winH, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) {
    std::cerr << "pelmora: cannot open a window (" << SDL_GetError()
              << "); to play without one, run with --headless --script FILE (docs/driver.md)\n";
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
  int screenW = kStageW, screenH = kStageH;
  double pixelScale = 1;
  {
    SdlCanvas canvas(ren, contentDir, fonts.regular, fonts.bold);
    auto layout = [&] {
      int ow, oh, ww, wh;
      SDL_GetRendererOutputSize(ren, &ow, &oh);
      SDL_GetWindowSize(win, &ww, &wh);
      screenW = ow;
      screenH = oh;
      pixelScale = ww > 0 ? double(ow) / ww : 1.0;
      double sc = std::min(double(ow) / kStageW, double(oh) / kStageH);
      return Affine::of((ow - kStageW * sc) / 2, (oh - kStageH * sc) / 2, sc, sc, 0);
    };
    Affine m = layout();
    Runtime& rt = game.start(screenW, screenH);
    auto applyLayout = [&] {
      m = layout();
      canvas.setSize(screenW, screenH);
      canvas.setStageToScreen(m);
      rt.setStageToScreen(m);
      game.resized(screenW, screenH);
    };
    applyLayout();
    bool running = true, active = true;
    const Uint64 frameMs = 1000 / static_cast<Uint64>(std::max(1, fps));
    Uint64 next = SDL_GetTicks64();
    std::map<SDL_FingerID, int> fingers;
    while (running) {
      if (stopSignal()) break;  // SIGTERM or SIGINT: end like a closed window
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        auto post = [&](RawInput::Type t, int id, double x, double y) {
          rt.postInput({t, id, x * pixelScale, y * pixelScale});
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
            rt.postInput({t, id, e.tfinger.x * screenW, e.tfinger.y * screenH});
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
              game.activeChanged(active);
            }
            if (w == SDL_WINDOWEVENT_SIZE_CHANGED) applyLayout();
            break;
          }
          default:
            break;
        }
      }
      rt.tick();
      SDL_SetRenderDrawColor(ren, 0x1e, 0x1a, 0x2a, 255);
      SDL_RenderClear(ren);
      rt.render(canvas);
      SDL_RenderPresent(ren);
      next += frameMs;
      Uint64 now = SDL_GetTicks64();
      if (next > now)
        SDL_Delay(static_cast<Uint32>(next - now));
      else
        next = now;
    }
    game.stop();
  }
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  return 0;
}

}  // namespace pel
