#pragma once

#include <optional>

#include "Links.h"
#include "frame/PressButton.h"

namespace pel {

// An outside link with the press look: on the press (not the click) it opens its page for the
// running OS. Param "member": privacy, siblingA, siblingB, moreApps or review. The privacy
// link plays no click sound.
class LinkButton : public PressButton {
 public:
  explicit LinkButton(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  // Opens this link's page.
  void seni();

 private:
  // The "off" frame arms this press handler in place of the plain look's.
  void offFrame();
  void pressFunc();
  std::optional<LinkMember> member_;
};

}  // namespace pel
