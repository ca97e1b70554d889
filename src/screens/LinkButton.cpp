/*
 * Opens its address once per arming: pressFunc() removes its own listener, opens the page and
 * shows "on", and the next entry into "off" arms it again. The link is resolved in the
 * constructor; with an unknown name the button still reacts to a press, but seni() returns without
 * opening anything.
 */
#include "LinkButton.h"

#include "frame/Common.h"

namespace pel {

LinkButton::LinkButton(const ClipInit& init) : PressButton(init) {
  script("off", &LinkButton::offFrame);
  std::string name = strParam("member");
  member_ = linkMemberNamed(name);
  if (!member_)
    rt().warn("clip " + className() + ": params.member: unknown link \"" + name +
              "\" (expected privacy, siblingA, siblingB, moreApps or review)");
}

void LinkButton::offFrame() {
  stop();
  on(this, EventKind::Press, &LinkButton::pressFunc);
}

void LinkButton::pressFunc() {
  // An empty `member_` compares unequal to Privacy, so an unknown link sounds too.
  if (member_ != LinkMember::Privacy) ClickSound();
  off(this, EventKind::Press, &LinkButton::pressFunc);
  seni();
  gotoAndStop("on");
}

void LinkButton::seni() {
  if (!member_) return;
  services(*this).browser->open(linkAddress(settings(*this), *member_, isIosDevice(*this)),
                                "_self");
}

bool LinkButton::field(std::string_view name, std::string& out) const {
  if (name == "address" && member_) {
    out = linkAddress(settings(*this), *member_, isIosDevice(*this));
    return true;
  }
  return PressButton::field(name, out);
}

}  // namespace pel
