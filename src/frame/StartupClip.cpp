/*
 * Sets up sound, ads and sharing on the clip's last frame before it sends the root to "home".
 */
#include "StartupClip.h"

#include "Common.h"

namespace pel {

StartupClip::StartupClip(const ClipInit& init) : Clip(init) {
  script(totalFrames(), &StartupClip::frame10);
}

void StartupClip::frame10() {
  stop();
  Services& sv = services(*this);
  sv.sound->setAmbientMode();
  const GameSettings& st = settings(*this);
  switch (deviceOs(*this)) {
    case Os::Android:
      sv.ads->initialize(st.ads.android.app);
      break;
    case Os::Ios:
      sv.ads->initialize(st.ads.ios.app);
      break;
    case Os::Other:
      break;
  }
  if (sv.device->shareSupported()) sv.share = sv.shareProvider;
  parentObject = root();
  // Comes last because the move runs the home frame's scripts before it returns, and they may use
  // the services.
  parentObject->gotoAndStop("home");
}

}  // namespace pel
