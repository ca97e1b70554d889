#pragma once

#include <algorithm>
#include <cmath>

namespace pel {

// An axis-aligned rectangle in stage units. An empty rectangle has no area and takes part in
// no union or overlap.
struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty = true;

  static Rect of(double x, double y, double w, double h) { return Rect{x, y, w, h, false}; }
  double right() const { return x + w; }
  double bottom() const { return y + h; }
  double centerX() const { return x + w / 2; }
  double centerY() const { return y + h / 2; }
  bool contains(double px, double py) const {
    return !empty && px >= x && px <= right() && py >= y && py <= bottom();
  }
  // Positive intersection area: rectangles that only touch at an edge do not overlap.
  bool overlaps(const Rect& o) const {
    if (empty || o.empty) return false;
    return std::min(right(), o.right()) > std::max(x, o.x) &&
           std::min(bottom(), o.bottom()) > std::max(y, o.y);
  }
  void unite(const Rect& o) {
    if (o.empty) return;
    if (empty) {
      *this = o;
      return;
    }
    double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
    x = std::min(x, o.x);
    y = std::min(y, o.y);
    w = r - x;
    h = b - y;
  }
};

// A 2D affine transform: (x', y') = (a x + c y + tx, b x + d y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Position, scale and a clockwise rotation in degrees (y points down), applied scale first.
  static Affine of(double x, double y, double sx, double sy, double rotDeg) {
    Affine m;
    if (rotDeg == 0) {
      m.a = sx;
      m.d = sy;
    } else {
      double r = rotDeg * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
      m.a = cs * sx;
      m.b = sn * sx;
      m.c = -sn * sy;
      m.d = cs * sy;
    }
    m.tx = x;
    m.ty = y;
    return m;
  }
  // this ∘ o: first o, then this.
  Affine operator*(const Affine& o) const {
    Affine m;
    m.a = a * o.a + c * o.b;
    m.b = b * o.a + d * o.b;
    m.c = a * o.c + c * o.d;
    m.d = b * o.c + d * o.d;
    m.tx = a * o.tx + c * o.ty + tx;
    m.ty = b * o.tx + d * o.ty + ty;
    return m;
  }
  void apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
  }
  bool invert(Affine& out) const {
    double det = a * d - b * c;
    if (det == 0) return false;
    out.a = d / det;
    out.b = -b / det;
    out.c = -c / det;
    out.d = a / det;
    out.tx = -(out.a * tx + out.c * ty);
    out.ty = -(out.b * tx + out.d * ty);
    return true;
  }
  // The bounding box of a local rectangle after this transform.
  Rect mapRect(double x, double y, double w, double h) const {
    double xs[4], ys[4];
    apply(x, y, xs[0], ys[0]);
    apply(x + w, y, xs[1], ys[1]);
    apply(x, y + h, xs[2], ys[2]);
    apply(x + w, y + h, xs[3], ys[3]);
    double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    return Rect::of(x0, y0, x1 - x0, y1 - y0);
  }
};

}  // namespace pel
