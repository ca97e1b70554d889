/*
 * Binds a stop to frame 1 and, from the clip definition's own labels, to each labelled frame, so a
 * newly added label needs no code here to hold.
 */
#include "RootTimeline.h"

#include "Common.h"

namespace pel {

RootTimeline::RootTimeline(const ClipInit& init) : Clip(init) {
  script(1, &RootTimeline::frame1);
  for (const auto& [label, frame] : def().labels) script(frame, &RootTimeline::stopHere);
}

void RootTimeline::frame1() {
  stop();
  opf = true;
}

void RootTimeline::stopHere() {
  stop();
}

bool RootTimeline::field(std::string_view name, std::string& out) const {
  if (name == "count") return reportField(out, count);
  if (name == "opf") return reportField(out, opf);
  return false;
}

}  // namespace pel
