#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "runtime/Canvas.h"
#include "runtime/ClipDef.h"
#include "runtime/Geometry.h"

namespace pel {

// Draws the look of a stand-in (ads, share sheet, web page) in screen pixels with the same
// shapes and texts as the stage: rounded boxes, outlines, ellipses and texts in the game's
// font, bold where asked. Each draw call of a frame reuses the graphic of the same call of the
// frame before, so a steady overlay makes nothing new.
class OverlayPainter {
 public:
  // Starts a frame of drawing on `canvas`.
  void begin(Canvas& canvas);

  void box(const Rect& r, double radius, Rgba fill, Rgba stroke = 0, double line = 0);
  void ellipse(const Rect& r, Rgba fill, Rgba stroke = 0, double line = 0);
  enum class Align { Left, Center, Right };
  // A text whose lines break inside `width` (0: no breaking), its top at y; x is the left of
  // the box of `width` (or of the text when width is 0).
  void text(std::string_view text, double x, double y, double width, double size, Rgba color,
            bool bold = false, Align align = Align::Left);

 private:
  Graphic& next();

  Canvas* canvas_ = nullptr;
  std::deque<Graphic> graphics_;  // stable addresses: the canvas keeps textures by graphic
  std::size_t used_ = 0;
};

}  // namespace pel
