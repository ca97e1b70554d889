#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class SaveData;

// The mark on the title screen once the ending has been reached (save key `endf`): frame 1 no
// mark, frame 2 the mark. Read again on every visit of the title screen.
class EndingMark : public Clip {
 public:
  explicit EndingMark(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  std::string appid;
  SaveData* so = nullptr;
  bool flag = false;

 private:
  void frame1();
  void frame2();
};

}  // namespace pel
