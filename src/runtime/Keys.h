#pragma once

#include "runtime/ClipDef.h"

namespace pel {

// The transform a span's keyframes give at a frame of its parent.
struct KeyState {
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

KeyState evalKeys(const Span& span, int frame);

}  // namespace pel
