/*
 * Both lookups climb the parent chain to the nearest match; the clip itself is not tested, and
 * null means no ancestor matched.
 */
#include "SceneContract.h"

#include "StageController.h"

namespace pel {

SceneContract* sceneOf(const Clip& c) {
  for (Clip* p = c.parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<SceneContract*>(p)) return s;
  return nullptr;
}

StageController* controllerOf(const Clip& c) {
  for (Clip* p = c.parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<StageController*>(p)) return s;
  return nullptr;
}

}  // namespace pel
