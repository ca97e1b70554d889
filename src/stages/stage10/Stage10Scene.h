#pragma once

#include "stages/roles/StageScene.h"

namespace pel {

// The night garden: the scene adds `kyOff()`, which the gate on `yopa`'s last frame calls: the
// moon `muki` goes behind its cloud (frame 3) and the door lamp `me` goes out (frame 2); and
// `showOwl()`, which the owl's "found" animation calls so that a tap seen from the third view is
// answered where the owl and its beam are: the scene goes to its last view, with the pan buttons
// as a step of the right button leaves them there (the right one hidden, the left one shown).
class Stage10Scene : public StageScene {
 public:
  static Config readParams(ParamSet& p) { return StageScene::readParams(p); }
  explicit Stage10Scene(const ClipInit& init) : StageScene(init) {}
  void kyOff();
  void showOwl();

 protected:
  bool callOwn(std::string_view op) override;
};

}  // namespace pel
