#pragma once

#include <string>

#include "runtime/Services.h"

namespace pel {

// The game's settings as the game reads them: the ad units, the outside addresses, the device
// that the desktop stands in for and the frame rate. The platform fills them in (on the desktop
// from content/settings.json, services/Settings.h; docs/settings.md describes each field).
struct GameSettings {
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
};

}  // namespace pel
