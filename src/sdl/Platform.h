#pragma once

// What the program needs of the desktop platform layer, without any SDL type: starting the
// libraries, measuring texts, offscreen pictures for the test driver, and the window loop.

#include <memory>
#include <string>

#include "runtime/Geometry.h"

namespace pel {

class Runtime;
class TextMeasurer;

// SDL with its image and font libraries, started for one run of the program.
class SdlSession {
 public:
  // withDevices: a window and an audio device will be opened; otherwise the dummy drivers serve.
  // Null with the reason in `error` when SDL cannot start.
  static std::unique_ptr<SdlSession> start(bool withDevices, std::string& error);
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

 private:
  SdlSession() = default;
};

// The game's font files: the regular weight and the bold one (empty: the regular emboldened).
struct FontFiles {
  std::string regular, bold;
};

// The font files of these names (regular and bold weight; an empty name finds nothing), where
// the system's font configuration (fontconfig) knows them: its system folders and the user's
// own fonts alike. A name that it does not know gives an empty path.
FontFiles findFonts(const std::string& regular, const std::string& bold);
std::string findFont(const std::string& fileName);

// Measures texts in the font files; null when there is no regular font file.
std::unique_ptr<TextMeasurer> makeTextMeasurer(const FontFiles& fonts);

// Draws the stage into an offscreen picture of the stage's size and saves it as PNG.
class OffscreenShots {
 public:
  OffscreenShots(std::string contentDir, FontFiles fonts, int w, int h);
  ~OffscreenShots();
  OffscreenShots(const OffscreenShots&) = delete;
  OffscreenShots& operator=(const OffscreenShots&) = delete;

  bool shoot(const Runtime& rt, const std::string& png, std::string& error);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string contentDir_;
  FontFiles fonts_;
  int w_, h_;
};

// The game as the desktop window drives it.
class WindowGame {
 public:
  virtual ~WindowGame() = default;
  // Makes the game for a screen of this many pixels; the runtime lives until the loop ends.
  virtual Runtime& start(int screenW, int screenH) = 0;
  // The game's screen changed size; `stage` is where the stage shows in it, in pixels.
  virtual void resized(int screenW, int screenH, const Rect& stage) = 0;
  // The application went to the background (the window was minimised or hidden) or came
  // back: its deactivate and activate.
  virtual void activeChanged(bool active) = 0;
  // The loop has ended; the game is torn down before the window goes.
  virtual void stop() = 0;
};

// Opens the window and runs the game in it at `fps` until it is closed or a stop signal comes
// (sdl/DesktopWindow.h). 0 then; 1 when no window can be opened, with the reason on stderr.
int runWindow(WindowGame& game, const std::string& contentDir, const FontFiles& fonts, int fps);

}  // namespace pel
