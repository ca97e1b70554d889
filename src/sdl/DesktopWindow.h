#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "runtime/Canvas.h"
#include "runtime/Runtime.h"
#include "sdl/DamageCanvas.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"

namespace pel {

// The game in a desktop window, as a phone shows it.
//
// The stage is letterboxed in the window at the largest scale that fits; the window's screen
// is the stage's rectangle: the game and every overlay draw inside it only, and the bands
// beside it stay plain. A touch (the mouse or a finger) that begins in a band reaches nothing
// until it lifts; one that begins on the stage and slides off it stays at the stage's edge,
// as a finger does at the edge of a phone's screen.
//
// A minimised or hidden window is the application in the background: the game hears its
// deactivate at once and no tick runs until the window is back, when it hears its activate
// and goes on from where it stood. A window that only loses the keyboard focus is not in the
// background.
class DesktopWindow {
 public:
  // The colour of the bands beside the stage.
  static constexpr Rgba kBands = 0x2b2440ff;  // the style's `night`

  // Opens a window of w × h pixels (0 × 0: the stage's shape, fitted to the display) and
  // starts the game in it. Null with the reason in `error`.
  static std::unique_ptr<DesktopWindow> open(WindowGame& game, const std::string& contentDir,
                                             const FontFiles& fonts, int w, int h,
                                             std::string& error);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Handles the events that wait, then, unless in the background, ticks the game once and
  // paints what changed. False once the window has been closed.
  bool step();
  // Steps at `fps` frames a second, sleeping in between, until the window is closed or a
  // stop signal comes.
  void run(int fps);

  bool inBackground() const { return minimized_ || hidden_; }
  SDL_Window* window() const { return win_; }
  SDL_Renderer* renderer() const { return ren_; }
  // Where the stage shows, in the window's drawable pixels.
  const SDL_Rect& stageRect() const { return stage_; }

 private:
  DesktopWindow(WindowGame& game, SDL_Window* win, SDL_Renderer* ren, bool inWindow,
                const std::string& contentDir, const FontFiles& fonts);
  void layout();
  void handle(const SDL_Event& e);
  void pointer(RawInput::Type type, int id, double x, double y);
  void windowEvent(const SDL_WindowEvent& e);
  void paint();

  WindowGame& game_;
  SDL_Window* win_;
  SDL_Renderer* ren_;
  bool inWindow_;                      // the software renderer paints the window's own pixels
  std::unique_ptr<SdlCanvas> canvas_;  // both go before the renderer
  std::unique_ptr<DamageCanvas> damage_;
  Runtime* rt_ = nullptr;
  SDL_Texture* frame_ = nullptr;  // another renderer paints the stage here, then copies it
  SDL_Rect stage_{0, 0, 1, 1};
  double pixelScale_ = 1;  // window coordinates → drawable pixels
  int outW_ = 1, outH_ = 1;
  bool running_ = true;
  bool minimized_ = false, hidden_ = false;
  bool repaint_ = true;  // the whole window is painted again, bands and all
  bool reshow_ = false;  // the whole window is shown again (it was uncovered)
  std::map<SDL_FingerID, int> fingers_;
  std::map<int, bool> down_;  // pointers now down → whether they began on the stage
};

}  // namespace pel
