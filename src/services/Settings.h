#pragma once

#include <optional>
#include <string>

#include "runtime/Services.h"

namespace pel {

// The game's settings, read from content/settings.json. Every field has a default; a field
// that is present must have the right type and range. docs/settings.md describes each one.
class Settings {
 public:
  struct AdUnits {
    std::string app;                             // ad application id
    std::string banner, rewarded, interstitial;  // ad unit ids
  };
  struct Ads {
    AdUnits android, ios;
    int loadFrames = 20;    // frames a simulated ad load takes
    bool fill = true;       // simulated loads succeed
    int videoFrames = 150;  // frames a simulated video ad plays
  };
  struct Web {
    std::string makerHost;  // https://host, no trailing slash
    std::string promoPathIos = "/ad/ios/pelmora/cm1.html";
    std::string promoPathAndroid = "/ad/android/pelmora/cm1.html";
    std::string productAddress;  // host/path without a scheme
  };
  struct Sibling {
    std::string iosId, androidPackage;
  };
  struct Store {
    std::string iosStore, androidStore;  // https://host
    Sibling siblingA, siblingB;
    std::string developerNumber, developerName, appPackage;
  };
  struct DeviceInfo {
    Os os = Os::Android;
    std::string manufacturer = "Generic";
    std::string applicationId = "jp.example.pelmora";
  };
  enum class WebSimulate { Error, Complete };
  struct WebViewInfo {
    WebSimulate simulate = WebSimulate::Error;  // what the stand-in web view reports
  };

  int fps = 30;
  Ads ads;
  Web web;
  Store store;
  DeviceInfo device;
  WebViewInfo webview;

  // A settings file larger than this is refused (the shipped one is under 2 KiB).
  static constexpr std::size_t kMaxBytes = 1 << 20;

  // Reads a settings file. On failure `error` names the file and the field, e.g.
  // "settings.json: ads.android.banner: expected a string".
  static std::optional<Settings> load(const std::string& path, std::string& error);
  // The same from JSON text; `name` is used in messages.
  static std::optional<Settings> parse(const std::string& text, const std::string& name,
                                       std::string& error);
};

}  // namespace pel
