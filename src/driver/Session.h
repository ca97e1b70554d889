#pragma once

#include <functional>
#include <string>

namespace pel {

class Runtime;
class SimulatedAds;
class RecordingSound;
class WebViewStandIn;
class SystemBrowser;
class ShareStandIn;
class SaveStore;
class ConfigDevice;
class Clip;

// What the script driver reaches of a running headless game. `restart` makes a new launch on
// the same save record and refreshes the pointers.
struct Session {
  Runtime* rt = nullptr;
  SimulatedAds* ads = nullptr;
  RecordingSound* sound = nullptr;
  WebViewStandIn* web = nullptr;
  SystemBrowser* browser = nullptr;
  ShareStandIn* share = nullptr;
  SaveStore* saves = nullptr;
  ConfigDevice* device = nullptr;
  std::function<void()> restart;
  std::function<bool(const std::string& png, std::string& error)> shot;
  // The inventory, as the game keeps it: slot i from 0.
  std::function<int()> itemCount;
  std::function<Clip*(int)> itemAt;
  // Item clips of the stage controller that are not in its inventory list (their class
  // names), empty when there are none.
  std::function<std::string()> strayItems;
};

}  // namespace pel
