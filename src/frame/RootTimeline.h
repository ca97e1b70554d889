#pragma once

#include "runtime/Clip.h"

namespace pel {

// The outermost clip: one labelled frame per screen and stage. It never advances by itself;
// screens change only when code sends it to a label.
class RootTimeline : public Clip {
 public:
  explicit RootTimeline(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  int count = 0;     // fail panels shown since launch or the last interstitial
  bool opf = false;  // true from launch until the promotion window has opened once

 private:
  void frame1();
  void stopHere();
};

}  // namespace pel
