#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace pel {

class Clip;

enum class EventKind : std::uint8_t {
  TouchBegin,
  TouchEnd,
  Press,
  Release,
  Click,
  RollOut,
  Swipe,
  EnterFrame,
  AdLoaded,
  Reward,
  Activate,
  Deactivate,
  SoundComplete,
  ShareResult,
  WebComplete,
  WebError,
  WebLocationChanging,
};

inline const char* eventKindName(EventKind k) {
  switch (k) {
    case EventKind::TouchBegin:
      return "touch begin";
    case EventKind::TouchEnd:
      return "touch end";
    case EventKind::Press:
      return "press";
    case EventKind::Release:
      return "release";
    case EventKind::Click:
      return "click";
    case EventKind::RollOut:
      return "roll-out";
    case EventKind::Swipe:
      return "swipe";
    case EventKind::EnterFrame:
      return "enter frame";
    case EventKind::AdLoaded:
      return "ad loaded";
    case EventKind::Reward:
      return "reward";
    case EventKind::Activate:
      return "activate";
    case EventKind::Deactivate:
      return "deactivate";
    case EventKind::SoundComplete:
      return "sound complete";
    case EventKind::ShareResult:
      return "share result";
    case EventKind::WebComplete:
      return "web complete";
    case EventKind::WebError:
      return "web error";
    case EventKind::WebLocationChanging:
      return "web location changing";
  }
  return "event";
}

enum class AdType { Banner, RewardedVideo, Interstitial };

struct Event {
  EventKind kind = EventKind::EnterFrame;
  Clip* target = nullptr;         // the clip the event is about (touch target)
  Clip* currentTarget = nullptr;  // the clip whose listener runs now
  int touchId = 0;
  double stageX = 0, stageY = 0;
  int offsetX = 0;  // swipe: -1 toward the left, +1 toward the right, 0 none
  AdType adType = AdType::Banner;
  std::string url;
  bool* cancel = nullptr;  // location change: a handler may cancel it
  void preventDefault() const {
    if (cancel) *cancel = true;
  }
};

// Anything that listeners can be registered with: clips (touch events), the stage, the frame
// tick and every platform service.
class EventSource {
 public:
  EventSource() = default;
  EventSource(const EventSource&) = delete;
  EventSource& operator=(const EventSource&) = delete;
  virtual ~EventSource() = default;
  virtual Clip* asClip() { return nullptr; }
};

// The identity of a handler: the bytes of a member-function pointer. Two registrations are the
// same when source, kind, owner and key are equal.
struct HandlerKey {
  std::array<unsigned char, 16> bytes{};
  bool operator==(const HandlerKey&) const = default;

  template <class F>
  static HandlerKey of(F fn) {
    static_assert(sizeof(F) <= 16, "handler must be a member-function pointer");
    HandlerKey k;
    std::memcpy(k.bytes.data(), &fn, sizeof(F));
    return k;
  }
  template <class F>
  F as() const {
    F fn;
    std::memcpy(&fn, bytes.data(), sizeof(F));
    return fn;
  }
};

}  // namespace pel
