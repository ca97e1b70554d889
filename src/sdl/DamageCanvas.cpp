#include "sdl/DamageCanvas.h"

#include <algorithm>
#include <utility>

namespace pel {

namespace {

// The damage is kept in this many rectangles at most; more are merged into the nearest.
constexpr std::size_t kMaxRects = 8;
// How far ahead the comparison looks for a call that moved in the drawing order.
constexpr std::size_t kLookAhead = 32;

long area(const SDL_Rect& r) {
  return static_cast<long>(r.w) * r.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect u;
  SDL_UnionRect(&a, &b, &u);
  return u;
}

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

void DamageCanvas::record(const SdlCanvas::Paint& p) {
  if (p.kind != SdlCanvas::Paint::Kind::None) cur_.push_back(p);
}

void DamageCanvas::drawGraphic(const Graphic& g, const Affine& m, double alpha) {
  record(painter_.prepareGraphic(g, m, alpha));
}

void DamageCanvas::fillRect(const Rect& r, Rgba color) {
  record(painter_.prepareFill(r, color));
}

void DamageCanvas::drawText(std::string_view text, double x, double y, double size, Rgba color,
                            bool centered) {
  record(painter_.prepareText(text, x, y, size, color, centered));
}

// Adds a box to the damage, keeping the rectangles apart: one that overlaps another is merged
// with it (and the merged one may meet a third), and past kMaxRects the box joins the
// rectangle it grows least.
void DamageCanvas::mark(const SDL_Rect& box) {
  ++changed_;
  SDL_Rect r = box;
  for (;;) {
    auto hit = std::find_if(damage_.begin(), damage_.end(),
                            [&](const SDL_Rect& d) { return overlap(d, r); });
    if (hit == damage_.end() && damage_.size() >= kMaxRects) {
      hit = std::min_element(damage_.begin(), damage_.end(),
                             [&](const SDL_Rect& a, const SDL_Rect& b) {
                               return area(unite(a, r)) - area(a) < area(unite(b, r)) - area(b);
                             });
    }
    if (hit == damage_.end()) break;
    r = unite(*hit, r);
    *hit = damage_.back();
    damage_.pop_back();
  }
  damage_.push_back(r);
}

// Marks the calls that are not common to both frames in the same order. A call that only
// moved a few places (one drawn before it came or went) is found by looking a little ahead.
void DamageCanvas::compare() {
  const std::size_t n = prev_.size(), m = cur_.size();
  auto whole = [&] { return damage_.size() == 1 && damage_[0].w >= w_ && damage_[0].h >= h_; };
  std::size_t i = 0, j = 0;
  while (i < n && j < m) {
    if (prev_[i].sameAs(cur_[j])) {
      ++i, ++j;
      continue;
    }
    if (whole()) return;
    std::size_t di = 0, dj = 0;
    for (std::size_t k = 1; k <= kLookAhead && !di && i + k < n; ++k)
      if (prev_[i + k].sameAs(cur_[j])) di = k;
    for (std::size_t k = 1; k <= kLookAhead && !dj && j + k < m; ++k)
      if (cur_[j + k].sameAs(prev_[i])) dj = k;
    if (di && (!dj || di <= dj)) {
      for (; di > 0; --di) mark(prev_[i++].box);  // calls that went
    } else if (dj) {
      for (; dj > 0; --dj) mark(cur_[j++].box);  // calls that came
    } else {
      mark(prev_[i++].box);
      mark(cur_[j++].box);
    }
  }
  for (; i < n && !whole(); ++i) mark(prev_[i].box);
  for (; j < m && !whole(); ++j) mark(cur_[j].box);
}

bool DamageCanvas::finish(Rgba background) {
  damage_.clear();
  changed_ = 0;
  const int w = painter_.width(), h = painter_.height();
  if (whole_ || w != w_ || h != h_ || background != background_) {
    w_ = w, h_ = h;
    background_ = background;
    changed_ = std::max(prev_.size(), cur_.size());
    if (w > 0 && h > 0) damage_.push_back({0, 0, w, h});
  } else {
    compare();
  }
  SDL_Renderer* ren = painter_.renderer();
  SdlCanvas::Paint clear;
  clear.kind = SdlCanvas::Paint::Kind::Fill;
  clear.blend = false;
  clear.color = background;
  for (const SDL_Rect& r : damage_) {
    SDL_RenderSetClipRect(ren, &r);
    clear.v[0] = static_cast<float>(r.x), clear.v[1] = static_cast<float>(r.y);
    clear.v[2] = static_cast<float>(r.w), clear.v[3] = static_cast<float>(r.h);
    painter_.paint(clear);
    for (const SdlCanvas::Paint& p : cur_)
      if (overlap(p.box, r)) painter_.paint(p);
  }
  if (!damage_.empty()) SDL_RenderSetClipRect(ren, nullptr);
  std::swap(prev_, cur_);
  cur_.clear();
  whole_ = false;
  return !damage_.empty();
}

}  // namespace pel
