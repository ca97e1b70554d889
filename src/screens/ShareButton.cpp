/*
 * On the "off" frame it arms a press handler, and a press disarms that handler before sharing and
 * going to "on", so a second press cannot share again until "off" is entered anew.
 */
#include "ShareButton.h"

#include "Links.h"
#include "frame/Common.h"

namespace pel {

ShareButton::ShareButton(const ClipInit& init) : PressButton(init) {
  script("off", &ShareButton::offFrame);
}

void ShareButton::offFrame() {
  stop();
  on(this, EventKind::Press, &ShareButton::pressFunc);
}

void ShareButton::pressFunc() {
  ClickSound();
  off(this, EventKind::Press, &ShareButton::pressFunc);
  twdd();
  gotoAndStop("on");
}

void ShareButton::twdd() {
  ShareService* share = services(*this).share;
  if (!share) return;
  share->shareMessage(kShareSubject, shareText(settings(*this)), false, 800, 800);
  on(share, EventKind::ShareResult, &ShareButton::onShareResult);
}

}  // namespace pel
