#include "Stage24Scene.h"

#include "frame/PanButton.h"
#include "frame/StageController.h"

namespace pel {

void Stage24Scene::move() {
  addMove();
  checkMoves();
}

void Stage24Scene::addMove() {
  if (parentObject) ++parentObject->idou;
}

void Stage24Scene::checkMoves() {
  if (!parentObject || parentObject->idou < 4 || flag("aflag")) return;
  // Once play has ended (Mora fell into the hole), moves still count but freeze no one: the first
  // outcome is the one that shows.
  if (ended()) return;
  Clip* syu = child("syu");
  if (!syu) return;
  syu->gotoAndStop(3);
  // Frame 3 has ended play and emptied the bar. A window still announcing an item (the rod,
  // given by the very touch that froze Mora) would announce one that is gone: it closes.
  if (auto* win = dynamic_cast<ItemWindow*>(parentObject->child("itWin"));
      win && win->currentFrame() == 2) {
    win->reSet();
    win->gotoAndStop(1);
  }
}

void Stage24Scene::followPan() {
  Clip* syu = child("syu");
  if (!syu) return;
  const double v = x();
  if (v == 0)
    syu->setX(440);
  else if (v == -514)
    syu->setX(880);
  else if (v == -814)
    syu->setX(1080);
  else if (v == -1250)
    syu->setX(1520);
}

void Stage24Scene::syuOff() {
  if (Clip* syu = child("syu")) syu->setVisible(false);
}

bool Stage24Scene::callOwn(std::string_view op) {
  if (op == "move")
    move();
  else if (op == "syuOff")
    syuOff();
  else
    return false;
  return true;
}

}  // namespace pel
