/*
 * Builds one complete launch: the runtime, the services for desktop or headless play, and the
 * Services table that joins them. The runtime is made first, on a table still empty, and started
 * last, once the table is filled and checked. bind() lends the same objects to a driver's session.
 */
#include "Launch.h"

#include <cstdlib>
#include <set>

#include "driver/Session.h"
#include "services/Settings.h"

namespace pel {

Launch::~Launch() {
  // Clips go first, then the services they listened to.
  rt.reset();
}

std::unique_ptr<Launch> Launch::make(const Content& content, const ClipFactory& factory,
                                     const Settings& settings, Log& log, const LaunchOptions& opt) {
  auto L = std::make_unique<Launch>();
  L->rt = std::make_unique<Runtime>(content, factory, L->sv);
  Runtime& rt = *L->rt;
  L->saves = std::make_unique<SaveStore>(opt.saveDir, &log);
  L->device = std::make_unique<ConfigDevice>(settings);
  if (opt.os) L->device->setOs(*opt.os);
  if (!opt.manufacturer.empty()) L->device->setManufacturer(opt.manufacturer);
  L->device->setScreenSize(opt.screenW, opt.screenH);
  L->ads = std::make_unique<SimulatedAds>(rt, settings, &log);
  L->ads->setScreenSize(opt.screenW, opt.screenH);
  L->share = std::make_unique<ShareStandIn>(rt);
  L->share->setScreenSize(opt.screenW, opt.screenH);
  L->browser = std::make_unique<SystemBrowser>(&log, opt.desktop);
  L->web = std::make_unique<WebViewStandIn>(rt, settings, &log);
  Services& sv = L->sv;
  if (opt.desktop) {
    L->sdlSound = std::make_unique<SdlSound>(rt, &log, content.dir);
    sv.sound = L->sdlSound.get();
    sv.frameClients.push_back(L->sdlSound.get());
    L->systemClock = std::make_unique<SystemClock>();
    sv.clock = L->systemClock.get();
  } else {
    std::set<std::string> effects;
    for (const auto& [name, file] : content.sounds) effects.insert(name);
    L->recSound = std::make_unique<RecordingSound>(rt, &log, effects);
    sv.sound = L->recSound.get();
    sv.frameClients.push_back(L->recSound.get());
    // This clock is also a frame client, so headless time goes with the frames and not with the
    // wall clock. The offset puts a relaunch after the time already played.
    L->frameClock = std::make_unique<FrameClock>(opt.fps);
    if (opt.clockOffsetMs) L->frameClock->advance(opt.clockOffsetMs);
    sv.clock = L->frameClock.get();
    sv.frameClients.push_back(L->frameClock.get());
  }
  sv.saves = L->saves.get();
  sv.ads = L->ads.get();
  sv.device = L->device.get();
  sv.shareProvider = L->share.get();
  sv.browser = L->browser.get();
  sv.web = L->web.get();
  // settings and log are kept as bare pointers, so the caller's objects must outlive the launch.
  sv.settings = &settings;
  sv.log = &log;
  sv.frameClients.push_back(L->ads.get());
  sv.frameClients.push_back(L->web.get());
  sv.overlays = {L->web.get(), L->ads.get(), L->share.get()};
  // A service left out here would fail at its first use, deep in play: stop before anything
  // runs or is saved, and say which.
  if (std::string missing = sv.missing(); !missing.empty()) {
    log.warn("cannot start: the launch has no " + missing + " service");
    std::exit(70);
  }
  // Comes last, because from here on clips may use any service in sv.
  rt.start();
  return L;
}

// The session only borrows these pointers, so a new launch must be bound again. sound is null for
// a desktop launch, which makes no RecordingSound.
void Launch::bind(Session& s) const {
  s.rt = rt.get();
  s.ads = ads.get();
  s.sound = recSound.get();
  s.web = web.get();
  s.browser = browser.get();
  s.share = share.get();
  s.saves = saves.get();
  s.device = device.get();
}

}  // namespace pel
