#pragma once

#include <cstdint>

#include "runtime/Services.h"

namespace pel {

// Real wall-clock time in milliseconds since the Unix epoch.
class SystemClock : public Clock {
 public:
  std::int64_t nowMs() const override;
};

// Time that moves only with the frame tick, for headless runs: it starts at a fixed moment
// (2026-01-01 00:00 UTC) and gains 1000/fps milliseconds a frame.
class FrameClock : public Clock, public FrameClient {
 public:
  static constexpr std::int64_t kEpochMs = 1767225600000;

  explicit FrameClock(int fps);
  std::int64_t nowMs() const override;
  void onFrame() override { ++frames_; }
  // Moves the clock forward (or back, with a negative value) by `ms`.
  void advance(std::int64_t ms) { extraMs_ += ms; }
  std::int64_t frames() const { return frames_; }

 private:
  int fps_;
  std::int64_t frames_ = 0;
  std::int64_t extraMs_ = 0;
};

}  // namespace pel
