/*
 * Turns box, ellipse and text calls into Graphic objects handed to the canvas one by one. begin
 * stores the canvas and rewinds used_, so the nth shape drawn in a frame takes the nth graphic of
 * the deque; before the first begin, drawing calls return without effect. The canvas is held by
 * pointer and must outlive the drawing calls that follow.
 */
#include "services/OverlayPainter.h"

#include <cstdio>

namespace pel {

namespace {

std::string hex(Rgba c) {
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%08x", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

void OverlayPainter::begin(Canvas& canvas) {
  canvas_ = &canvas;
  used_ = 0;
}

Graphic& OverlayPainter::next() {
  // Grows only when a frame draws more than the ones before it; emplace_back on a deque leaves
  // references to earlier graphics valid.
  if (used_ == graphics_.size()) graphics_.emplace_back();
  return graphics_[used_++];
}

void OverlayPainter::box(const Rect& r, double radius, Rgba fill, Rgba stroke, double line) {
  // Written as !(w > 0) so that NaN is refused along with zero and negative sizes. The return
  // comes before next(), so a skipped box uses up no graphic.
  if (!canvas_ || !(r.w > 0) || !(r.h > 0)) return;
  Graphic& g = next();
  g.kind = Graphic::Kind::Rect;
  g.w = r.w;
  g.h = r.h;
  g.radius = radius;
  g.fill = (fill & 0xff) ? hex(fill) : std::string();
  g.stroke = (stroke & 0xff) && line > 0 ? hex(stroke) : std::string();
  g.line = g.stroke.empty() ? 0 : line;
  canvas_->drawGraphic(g, Affine::of(r.x, r.y, 1, 1, 0), 1);
}

void OverlayPainter::ellipse(const Rect& r, Rgba fill, Rgba stroke, double line) {
  if (!canvas_ || !(r.w > 0) || !(r.h > 0)) return;
  Graphic& g = next();
  g.kind = Graphic::Kind::Ellipse;
  g.w = r.w;
  g.h = r.h;
  // The graphic may have been a rounded box in an earlier frame, so the old radius is cleared.
  g.radius = 0;
  g.fill = (fill & 0xff) ? hex(fill) : std::string();
  g.stroke = (stroke & 0xff) && line > 0 ? hex(stroke) : std::string();
  g.line = g.stroke.empty() ? 0 : line;
  canvas_->drawGraphic(g, Affine::of(r.x, r.y, 1, 1, 0), 1);
}

void OverlayPainter::text(std::string_view text, double x, double y, double width, double size,
                          Rgba color, bool bold, Align align) {
  if (!canvas_ || text.empty() || !(size > 0)) return;
  Graphic& g = next();
  g.kind = Graphic::Kind::Text;
  g.text.assign(text);  // in place: a steady frame allocates nothing
  g.size = size;
  g.bold = bold;
  g.color = hex(color);
  g.align = align == Align::Center ? "center" : align == Align::Right ? "right" : "left";
  // Without a width the text keeps to one line: a box wide enough never breaks it.
  g.w = width > 0 ? width : size * static_cast<double>(text.size());
  g.h = size * 1.4;
  canvas_->drawGraphic(g, Affine::of(x, y, 1, 1, 0), 1);
}

}  // namespace pel
