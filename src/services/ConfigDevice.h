#pragma once

#include <string>

#include "runtime/Services.h"
#include "services/Settings.h"

namespace pel {

// The device the desktop and headless builds pretend to be, from the settings' `device`
// fields; the shells set the screen size and post Activate / Deactivate from it.
class ConfigDevice : public Device {
 public:
  explicit ConfigDevice(const Settings& settings);

  Os os() const override { return os_; }
  std::string manufacturer() const override { return manufacturer_; }
  std::string applicationId() const override { return applicationId_; }
  int screenWidth() const override { return screenW_; }
  int screenHeight() const override { return screenH_; }
  // The share sheet exists on the two mobile systems only.
  bool shareSupported() const override;

  void setOs(Os os) { os_ = os; }
  void setManufacturer(std::string m) { manufacturer_ = std::move(m); }
  void setScreenSize(int w, int h);

 private:
  Os os_;
  std::string manufacturer_;
  std::string applicationId_;
  int screenW_ = 0, screenH_ = 0;
};

}  // namespace pel
