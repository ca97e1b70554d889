/*
 * Registers the stage 24 scene, with the two operation names its callOwn answers, and the stage's
 * pan button.
 */
#include "Register.h"

#include "Stage24PanButton.h"
#include "Stage24Scene.h"
#include "frame/Roles.h"
#include "runtime/ClipFactory.h"

namespace pel {

void registerStage24(ClipFactory& f) {
  addRole<Stage24Scene>(f, "Stage24Scene", RoleInfo::sceneRole({"move", "syuOff"}));
  f.add<Stage24PanButton>("Stage24PanButton");
}

}  // namespace pel
