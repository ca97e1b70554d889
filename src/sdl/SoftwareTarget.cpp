/*
 * Builds a surface and a renderer that draws into it; on a partial failure the returned null drops
 * t, whose destructor frees what was already made.
 */
#include "sdl/SoftwareTarget.h"

namespace pel {

std::unique_ptr<SoftwareTarget> SoftwareTarget::make(int w, int h) {
  if (w <= 0 || h <= 0) {
    SDL_SetError("offscreen target: bad size %dx%d", w, h);
    return nullptr;
  }
  auto t = std::make_unique<SoftwareTarget>();
  t->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!t->surface) return nullptr;
  t->renderer = SDL_CreateSoftwareRenderer(t->surface);
  if (!t->renderer) return nullptr;
  return t;
}

SoftwareTarget::~SoftwareTarget() {
  // The renderer goes first because it draws into the surface.
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}

}  // namespace pel
