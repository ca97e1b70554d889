#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/ClipDef.h"
#include "runtime/Geometry.h"

namespace pel {

// Colours are 0xRRGGBBAA.
using Rgba = std::uint32_t;
Rgba parseColor(std::string_view hex, Rgba fallback = 0x000000ff);

// What the runtime and the platform overlays draw on. The stage is drawn in stage units through
// stageToScreen(); overlays draw in screen pixels.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int width() const = 0;  // screen pixels
  virtual int height() const = 0;
  // Stage units → screen pixels (the stage letterboxed in the screen).
  virtual Affine stageToScreen() const = 0;
  // A graphic of the authored content, `m` mapping its local units to screen pixels.
  virtual void drawGraphic(const Graphic& g, const Affine& m, double alpha) = 0;
  // Screen-pixel drawing for overlays.
  virtual void fillRect(const Rect& r, Rgba color) = 0;
  virtual void drawText(std::string_view text, double x, double y, double size, Rgba color,
                        bool centered) = 0;
};

}  // namespace pel
