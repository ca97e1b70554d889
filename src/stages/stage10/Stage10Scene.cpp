#include "Stage10Scene.h"

namespace pel {

namespace {
// The scene's last view, where the owl's tree, the path and the house stand.
constexpr double kOwlView = -1250;
}  // namespace

void Stage10Scene::kyOff() {
  if (Clip* muki = child("muki")) muki->gotoAndStop(3);
  if (Clip* me = child("me")) me->gotoAndStop(2);
}

void Stage10Scene::showOwl() {
  if (x() == kOwlView) return;
  setX(kOwlView);
  Clip* game = parent();
  if (Clip* right = game ? game->childIfAny("rightBtn") : nullptr) right->setVisible(false);
  if (Clip* left = game ? game->childIfAny("leftBtn") : nullptr) left->setVisible(true);
}

bool Stage10Scene::callOwn(std::string_view op) {
  if (op == "kyOff") {
    kyOff();
  } else if (op == "showOwl") {
    showOwl();
  } else {
    return false;
  }
  return true;
}

}  // namespace pel
