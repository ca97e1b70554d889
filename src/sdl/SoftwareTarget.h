#pragma once

#include <SDL.h>

#include <memory>

namespace pel {

// An offscreen picture with a software renderer drawing into it, for headless runs, screenshots
// and the benchmark. Needs no display and no SDL_Init.
struct SoftwareTarget {
  SDL_Surface* surface = nullptr;  // ARGB8888, transparent at first
  SDL_Renderer* renderer = nullptr;

  // Null on failure, with the reason in SDL_GetError().
  static std::unique_ptr<SoftwareTarget> make(int w, int h);

  SoftwareTarget() = default;
  ~SoftwareTarget();
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;
};

}  // namespace pel
