/*
 * Hooks halt() at construction onto the frame numbers and labels in a "stop" list, or onto every
 * frame when "stop" is absent or not a list.
 */
#include "StopClip.h"

namespace pel {

StopClip::StopClip(const ClipInit& init) : Clip(init) {
  auto it = params().find("stop");
  if (it != params().end() && it->is_array()) {
    for (const auto& f : *it)
      if (f.is_number_integer())
        script(f.get<int>(), &StopClip::halt);
      else if (f.is_string())
        script(f.get<std::string>(), &StopClip::halt);
    return;
  }
  for (int f = 1; f <= totalFrames(); ++f) script(f, &StopClip::halt);
}

void StopClip::halt() {
  stop();
}

}  // namespace pel
