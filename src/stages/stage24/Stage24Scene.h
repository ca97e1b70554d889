#pragma once

#include "stages/roles/StageScene.h"

namespace pel {

// The frozen lake: every move the player makes (a pan step, the first touch of a fishing hole,
// each touch of the rod) adds one to the controller's `idou`; the fourth move without the
// jacket (`aflag`) freezes Mora (`syu` to frame 3). Mora walks along with the view.
// Operations for `call` steps: "move" (one move and its check) and "syuOff" (Mora hidden).
class Stage24Scene : public StageScene {
 public:
  static Config readParams(ParamSet& p) { return StageScene::readParams(p); }
  explicit Stage24Scene(const ClipInit& init) : StageScene(init) {}

  // Adds one move and checks the budget.
  void move();
  // One more move on the controller's counter, without the check.
  void addMove();
  // Without the jacket, four moves or more freeze Mora.
  void checkMoves();
  // Mora stands where the view shows him: x 440, 880, 1080, 1520 for the views 1 to 4.
  void followPan();
  void syuOff();

 protected:
  bool callOwn(std::string_view op) override;
};

}  // namespace pel
