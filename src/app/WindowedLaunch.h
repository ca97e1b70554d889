#pragma once

#include <functional>
#include <memory>

#include "app/Launch.h"
#include "sdl/Platform.h"

namespace pel {

// The game as the desktop window drives it: a launch made for the window's screen, told when
// that screen changes size and when the application goes to the background and comes back.
class WindowedLaunch : public WindowGame {
 public:
  // Makes the launch for a screen of this many pixels.
  using Make = std::function<std::unique_ptr<Launch>(int screenW, int screenH)>;
  explicit WindowedLaunch(Make make) : make_(std::move(make)) {}

  Runtime& start(int screenW, int screenH) override;
  void resized(int screenW, int screenH, const Rect& stage) override;
  void activeChanged(bool active) override;
  void stop() override { launch_.reset(); }

  // The running launch; null before start() and after stop().
  Launch* launch() const { return launch_.get(); }

 private:
  Make make_;
  std::unique_ptr<Launch> launch_;
};

}  // namespace pel
