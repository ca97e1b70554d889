#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "sdl/Platform.h"
#include "sdl/TtfMeasurer.h"

namespace pel {

std::unique_ptr<SdlSession> SdlSession::start(bool withDevices, std::string& error) {
  if (!withDevices) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  // SIGTERM and SIGINT are the game's own (services/StopSignal.h): SDL would turn them into a
  // quit event that a headless run never reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (withDevices) flags |= SDL_INIT_VIDEO | SDL_INIT_AUDIO;
  if (SDL_Init(flags) != 0) {
    error = std::string("cannot start SDL: ") + SDL_GetError();
    return nullptr;
  }
  if (TTF_Init() != 0) {
    error = std::string("cannot start the font renderer: ") + TTF_GetError();
    SDL_Quit();
    return nullptr;
  }
  IMG_Init(IMG_INIT_PNG);
  return std::unique_ptr<SdlSession>(new SdlSession());
}

SdlSession::~SdlSession() {
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
}

std::unique_ptr<TextMeasurer> makeTextMeasurer(const FontFiles& fonts) {
  if (fonts.regular.empty()) return nullptr;
  return std::make_unique<TtfMeasurer>(fonts.regular, fonts.bold);
}

}  // namespace pel
