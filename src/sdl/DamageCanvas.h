#pragma once

#include <SDL.h>

#include <cstddef>
#include <vector>

#include "runtime/Canvas.h"
#include "sdl/SdlCanvas.h"

namespace pel {

// Draws a frame by painting only what changed since the frame before.
//
// The frame's draw calls are recorded (made ready by the painter, in drawing order) and
// compared with the previous frame's. Every call found in one frame and not the other marks
// its box; those boxes, merged into a few rectangles that do not overlap, are cleared and
// every call of the new frame that reaches them is painted again, clipped to them. Calls the
// two frames share in the same order put the same pixels everywhere else, so the picture
// equals a full redraw. When nothing changed nothing is painted.
//
// The painter's target must keep its pixels from one frame to the next (a window surface or a
// target texture, never a back buffer that is swapped away).
class DamageCanvas : public Canvas {
 public:
  explicit DamageCanvas(SdlCanvas& painter) : painter_(painter) {}

  int width() const override { return painter_.width(); }
  int height() const override { return painter_.height(); }
  Affine stageToScreen() const override { return painter_.stageToScreen(); }
  void drawGraphic(const Graphic& g, const Affine& m, double alpha) override;
  void fillRect(const Rect& r, Rgba color) override;
  void drawText(std::string_view text, double x, double y, double size, Rgba color,
                bool centered) override;

  // Paints what changed in the frame recorded since the last call over `background`, and
  // starts recording the next. False when nothing changed (the target was not touched).
  bool finish(Rgba background);
  // The next frame is painted whole (a new or lost target, a new background).
  void invalidate() { whole_ = true; }

  // The rectangles the last finish() painted, in screen pixels; they do not overlap.
  const std::vector<SDL_Rect>& damage() const { return damage_; }
  // How many draw calls of the last frame were not in the one before (or went).
  std::size_t changedCalls() const { return changed_; }
  // How many draw calls the last frame made.
  std::size_t calls() const { return prev_.size(); }

 private:
  void record(const SdlCanvas::Paint& p);
  void mark(const SDL_Rect& r);
  void compare();

  SdlCanvas& painter_;
  std::vector<SdlCanvas::Paint> prev_, cur_;
  std::vector<SDL_Rect> damage_;
  std::size_t changed_ = 0;
  bool whole_ = true;
  int w_ = 0, h_ = 0;
  Rgba background_ = 0;
};

}  // namespace pel
