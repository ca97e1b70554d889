/*
 * Copies the device fields out of the settings once, at construction; the screen stays 0 x 0 until
 * setScreenSize, which turns negative sizes into 0.
 */
#include "services/ConfigDevice.h"

#include <algorithm>

namespace pel {

ConfigDevice::ConfigDevice(const Settings& settings)
    : os_(settings.device.os),
      manufacturer_(settings.device.manufacturer),
      applicationId_(settings.device.applicationId) {}

bool ConfigDevice::shareSupported() const {
  return os_ == Os::Android || os_ == Os::Ios;
}

void ConfigDevice::setScreenSize(int w, int h) {
  screenW_ = std::max(0, w);
  screenH_ = std::max(0, h);
}

}  // namespace pel
