/*
 * Folds a span's keys up to a parent frame into one held state, then blends that state toward the
 * next key if the last one reached has an ease. The scan stops at the first later key, so keys
 * must be sorted by frame.
 */
#include "runtime/Keys.h"

#include <cmath>

namespace pel {

namespace {

double eased(Ease e, double t) {
  switch (e) {
    case Ease::None:
      return 0;
    case Ease::Linear:
      return t;
    case Ease::In:
      return t * t;
    case Ease::Out:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOut:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

void hold(const Keyframe& k, KeyState& s) {
  if (k.x) s.x = *k.x;
  if (k.y) s.y = *k.y;
  if (k.scaleX) s.scaleX = *k.scaleX;
  if (k.scaleY) s.scaleY = *k.scaleY;
  if (k.rotation) s.rotation = *k.rotation;
  if (k.alpha) s.alpha = *k.alpha;
}

}  // namespace

KeyState evalKeys(const Span& span, int frame) {
  KeyState s;
  const auto& keys = span.keys;
  std::size_t i = 0;
  // Values hold from key to key; a key with an ease moves them toward the next key.
  for (; i < keys.size() && keys[i].frame <= frame; ++i) hold(keys[i], s);
  if (i == 0 || i >= keys.size()) return s;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  if (a.ease == Ease::None || b.frame <= a.frame) return s;
  // With keys at frames 10 and 20, frame 15 gives 0.5; Ease::In makes that 0.25, so x going from 0
  // to 100 stands at 25. A field the next key leaves unset stays held.
  double t = eased(a.ease, double(frame - a.frame) / double(b.frame - a.frame));
  auto lerp = [t](double from, const std::optional<double>& to) {
    return to ? from + (*to - from) * t : from;
  };
  s.x = lerp(s.x, b.x);
  s.y = lerp(s.y, b.y);
  s.scaleX = lerp(s.scaleX, b.scaleX);
  s.scaleY = lerp(s.scaleY, b.scaleY);
  s.rotation = lerp(s.rotation, b.rotation);
  s.alpha = lerp(s.alpha, b.alpha);
  return s;
}

}  // namespace pel
