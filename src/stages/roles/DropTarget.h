#pragma once

#include "runtime/Clip.h"

namespace pel {

// A scene clip whose frames are its states; it stops on every frame. Params describe what a
// state's own script does when it is entered:
//   "at": {"3": {"reset": true}, "2": {"set": {"aflag": 1}, "scene": {"minMc": 2},
//          "btnOff": true}, "4": {"btnOn": true}}
class DropTarget : public Clip {
 public:
  explicit DropTarget(const ClipInit& init);

 private:
  void enter();
};

}  // namespace pel
