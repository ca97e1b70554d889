/*
 * Passes each pan touch on to the scene, which counts the move and applies the limit.
 */
#include "Stage24PanButton.h"

#include "Stage24Scene.h"
#include "frame/Common.h"

namespace pel {

void Stage24PanButton::frame1() {
  PanButton::frame1();
  setTouchPointMode(*this);
}

void Stage24PanButton::onTouchEnd() {
  const bool stepped = step();
  auto* scene = parentObject ? dynamic_cast<Stage24Scene*>(parentObject->child("bg")) : nullptr;
  if (!scene) return;
  if (stepped) {
    scene->followPan();
    scene->addMove();
  }
  // Runs after addMove, so the step just made counts: a third move passes, and the fourth freezes
  // in this same touch.
  scene->checkMoves();
  if (scene->flag("aflag"))
    if (Clip* syu = scene->child("syu")) syu->gotoAndStop(4);
}

}  // namespace pel
