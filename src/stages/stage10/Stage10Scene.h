#pragma once

#include "stages/roles/StageScene.h"

namespace pel {

// The night garden: the scene adds `kyOff()`, which the gate on `yopa`'s last frame calls: the
// moon `muki` goes behind its cloud (frame 3) and the door lamp `me` goes out (frame 2).
class Stage10Scene : public StageScene {
 public:
  static Config readParams(ParamSet& p) { return StageScene::readParams(p); }
  explicit Stage10Scene(const ClipInit& init) : StageScene(init) {}
  void kyOff();

 protected:
  bool callOwn(std::string_view op) override;
};

}  // namespace pel
