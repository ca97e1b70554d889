/*
 * Registers the scene role with the operation names its callOwn() answers.
 */
#include "Register.h"

#include "Stage10Scene.h"
#include "frame/Roles.h"

namespace pel {

void registerStage10(ClipFactory& f) {
  addRole<Stage10Scene>(f, "Stage10Scene", RoleInfo::sceneRole({"kyOff", "showOwl"}));
}

}  // namespace pel
