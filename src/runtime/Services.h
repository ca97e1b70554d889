#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Event.h"
#include "runtime/Geometry.h"

namespace pel {

class Clip;
class Canvas;
struct GameSettings;

// Where platform services send their events. Events are queued and delivered between frame
// ticks, in arrival order, never inside the call that caused them.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void post(EventSource* src, Event ev) = 0;
  // A service object goes away: its listeners and its queued events are dropped.
  virtual void forget(EventSource* src) = 0;
};

// Something drawn by the platform above the stage in screen pixels (ads, web view, dialogs),
// which may take touches before the stage does.
class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual void draw(Canvas& canvas) = 0;
  // Offered every pointer event in screen pixels first; true when the overlay consumed it.
  enum class Phase { Down, Move, Up };
  virtual bool pointer(Phase phase, double sx, double sy) = 0;
};

// Services that keep time in frames (simulated loads, stand-ins) are told of each frame tick
// before the queued events are delivered.
class FrameClient {
 public:
  virtual ~FrameClient() = default;
  virtual void onFrame() = 0;
};

// ---- sound
class MusicChannel : public EventSource {};  // SoundComplete when its loops have played

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Plays a named effect once, fire and forget. An unknown name is reported and ignored.
  virtual void playEffect(std::string_view name) = 0;
  // Plays a music file (under content/) from startMs with a loop count. The channel stays valid
  // until it is stopped.
  virtual MusicChannel* playMusic(std::string_view file, double startMs, int loops) = 0;
  virtual void stop(MusicChannel* channel) = 0;
  virtual void setVolume(double v) = 0;  // one global volume for music and effects
  virtual double volume() const = 0;
  virtual void setAmbientMode() = 0;
};

// ---- save record
// One application's saved data: Booleans and integers under short keys. A key that was never
// written reads false / 0; flush() makes what was set last.
class SaveData {
 public:
  virtual ~SaveData() = default;
  virtual bool getBool(std::string_view key) const = 0;
  virtual int getInt(std::string_view key) const = 0;
  virtual void setBool(std::string_view key, bool v) = 0;
  virtual void setInt(std::string_view key, int v) = 0;
  virtual void flush() = 0;
};

// The saved data of each application id: the same record for the same id for the whole run.
class SaveService {
 public:
  virtual ~SaveService() = default;
  virtual SaveData& open(std::string_view appId) = 0;
};

// ---- ads
enum class BannerSize { SmartPortrait };

// The mobile ad service. Every load completion arrives as one AdLoaded event from this source,
// carrying the ad type; a rewarded video watched to the end raises Reward.
class AdService : public EventSource {
 public:
  virtual void initialize(std::string_view appId) = 0;
  virtual bool initialized() const = 0;
  virtual void bannerInit(std::string_view unit, BannerSize size) = 0;
  virtual void bannerLoad() = 0;
  virtual void bannerDispose() = 0;
  // Banner position and size in screen pixels.
  virtual void bannerPlace(double x, double y) = 0;
  virtual double bannerWidth() const = 0;
  virtual double bannerHeight() const = 0;
  virtual void rewardedLoad(std::string_view unit) = 0;
  virtual bool rewardedReady() const = 0;
  virtual void rewardedShow() = 0;
  virtual void interstitialInit(std::string_view unit) = 0;
  virtual void interstitialLoad() = 0;
  virtual bool interstitialLoaded() const = 0;
  virtual void interstitialShow() = 0;
};

// ---- device and application
enum class Os { Android, Ios, Other };

class Device : public EventSource {  // Activate and Deactivate come from here
 public:
  virtual Os os() const = 0;
  virtual std::string manufacturer() const = 0;
  virtual std::string applicationId() const = 0;
  // The main screen's visible bounds in pixels.
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  virtual bool shareSupported() const = 0;
};

// ---- share sheet
class ShareService : public EventSource {  // ShareResult after the sheet closes
 public:
  virtual void shareMessage(std::string_view subject, std::string_view text, bool option1,
                            int option2, int option3) = 0;
};

// ---- outside addresses
class Browser {
 public:
  virtual ~Browser() = default;
  // Opens an address outside the app. Only http and https addresses are ever opened; anything
  // else is refused and logged.
  virtual void open(std::string_view url, std::string_view windowName) = 0;
};

// ---- embedded web view
class WebView : public EventSource {  // WebComplete, WebError, WebLocationChanging
 public:
  virtual void setViewport(const Rect& stageRect) = 0;  // stage units; empty clears it
  virtual void load(std::string_view url) = 0;
  virtual const std::string& url() const = 0;
};

class WebViewService {
 public:
  virtual ~WebViewService() = default;
  virtual bool supported() const = 0;
  // A new web view attached to the stage, owned by a clip: it is disposed of with its owner.
  virtual WebView* create(Clip* owner) = 0;
  virtual void dispose(WebView* view) = 0;
  // Called by the runtime for every clip that leaves the display tree.
  virtual void ownerRemoved(Clip* owner) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMs() const = 0;
};

// Messages for the player's and the maintainer's eyes (stderr on the desktop).
class Log {
 public:
  virtual ~Log() = default;
  virtual void warn(std::string_view msg) = 0;
};

// Everything the game reaches outside the display tree.
struct Services {
  SoundService* sound = nullptr;
  SaveService* saves = nullptr;
  AdService* ads = nullptr;
  Device* device = nullptr;
  ShareService* share = nullptr;          // created at start-up where supported
  ShareService* shareProvider = nullptr;  // what start-up creates `share` from
  Browser* browser = nullptr;
  WebViewService* web = nullptr;
  Clock* clock = nullptr;
  const GameSettings* settings = nullptr;
  Log* log = nullptr;
  std::vector<FrameClient*> frameClients;
  std::vector<Overlay*> overlays;  // bottom first

  // The services that the game calls without asking whether they are there (all but `share`,
  // which start-up creates where supported, and its provider), named; empty when none is
  // missing. A launch checks this before it starts the runtime.
  std::string missing() const {
    std::string out;
    auto need = [&out](const void* p, const char* name) {
      if (p) return;
      if (!out.empty()) out += ", ";
      out += name;
    };
    need(sound, "sound");
    need(saves, "saves");
    need(ads, "ads");
    need(device, "device");
    need(browser, "browser");
    need(web, "web view");
    need(clock, "clock");
    need(settings, "settings");
    need(log, "log");
    return out;
  }
};

}  // namespace pel
