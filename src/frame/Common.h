#pragma once

#include <string_view>

#include "runtime/Clip.h"
#include "runtime/GameSettings.h"
#include "runtime/Runtime.h"
#include "runtime/Services.h"

namespace pel {

// Small conveniences that every game clip uses to reach the platform.
inline Services& services(const Clip& c) {
  return c.rt().services();
}
inline void playSound(const Clip& c, std::string_view name) {
  if (auto* s = services(c).sound) s->playEffect(name);
}
inline Os deviceOs(const Clip& c) {
  return services(c).device->os();
}
inline const GameSettings& settings(const Clip& c) {
  return *services(c).settings;
}
inline std::string applicationId(const Clip& c) {
  return services(c).device->applicationId();
}
// Opens the save record by the application identifier (the same record for every caller).
inline SaveData& openSave(const Clip& c) {
  return services(c).saves->open(services(c).device->applicationId());
}
inline void setTouchPointMode(const Clip& c) {
  c.rt().setInputMode(InputMode::TouchPoint);
}
inline void setGestureMode(const Clip& c) {
  c.rt().setInputMode(InputMode::Gesture);
}

// The ad units of the running OS; nullptr on an OS without ads.
inline const GameSettings::AdUnits* adUnits(const Clip& c) {
  switch (deviceOs(c)) {
    case Os::Android:
      return &settings(c).ads.android;
    case Os::Ios:
      return &settings(c).ads.ios;
    case Os::Other:
      break;
  }
  return nullptr;
}

// Fields shown to the test driver's `expect field`.
inline bool reportField(std::string& out, bool v) {
  out = v ? "true" : "false";
  return true;
}
inline bool reportField(std::string& out, int v) {
  out = std::to_string(v);
  return true;
}

}  // namespace pel
