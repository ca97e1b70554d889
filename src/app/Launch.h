#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/Runtime.h"
#include "sdl/SdlSound.h"
#include "services/Clocks.h"
#include "services/ConfigDevice.h"
#include "services/RecordingSound.h"
#include "services/SaveRecord.h"
#include "services/ShareStandIn.h"
#include "services/SimulatedAds.h"
#include "services/SystemBrowser.h"
#include "services/WebViewStandIn.h"

namespace pel {

class Settings;
struct Session;

struct LaunchOptions {
  bool desktop = false;  // real sound, real clock and a browser that really opens addresses
  std::string saveDir;
  std::optional<Os> os;      // instead of the settings' device
  std::string manufacturer;  // instead of the settings' (empty: keep)
  int screenW = 640, screenH = 1138;
  int fps = 30;
  std::int64_t clockOffsetMs = 0;  // headless: time that has passed in earlier launches
};

// One launch of the game: the runtime and every service, made afresh for a restart.
struct Launch {
  static std::unique_ptr<Launch> make(const Content& content, const ClipFactory& factory,
                                      const Settings& settings, Log& log, const LaunchOptions& opt);
  ~Launch();
  // Points the driver's session at this launch's runtime and services.
  void bind(Session& s) const;

  std::unique_ptr<Runtime> rt;  // destroyed last: services may still tell it about themselves
  Services sv;
  std::unique_ptr<SaveStore> saves;
  std::unique_ptr<ConfigDevice> device;
  std::unique_ptr<SimulatedAds> ads;
  std::unique_ptr<RecordingSound> recSound;  // headless
  std::unique_ptr<SdlSound> sdlSound;        // desktop
  std::unique_ptr<ShareStandIn> share;
  std::unique_ptr<SystemBrowser> browser;
  std::unique_ptr<WebViewStandIn> web;
  std::unique_ptr<FrameClock> frameClock;    // headless
  std::unique_ptr<SystemClock> systemClock;  // desktop
};

}  // namespace pel
