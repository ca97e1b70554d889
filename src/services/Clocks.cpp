#include "services/Clocks.h"

#include <chrono>

namespace pel {

std::int64_t SystemClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

FrameClock::FrameClock(int fps) : fps_(fps > 0 ? fps : 30) {}

std::int64_t FrameClock::nowMs() const {
  // Counted from the frame number so that 1000/fps does not drift by rounding.
  return kEpochMs + frames_ * 1000 / fps_ + extraMs_;
}

}  // namespace pel
