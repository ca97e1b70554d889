/*
 * Runs the scene's one operation by name: callOwn answers "kyOff" and returns false for other
 * names.
 */
#include "Stage10Scene.h"

namespace pel {

void Stage10Scene::kyOff() {
  if (Clip* muki = child("muki")) muki->gotoAndStop(3);
  if (Clip* me = child("me")) me->gotoAndStop(2);
}

bool Stage10Scene::callOwn(std::string_view op) {
  if (op != "kyOff") return false;
  kyOff();
  return true;
}

}  // namespace pel
