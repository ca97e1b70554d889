#include "Register.h"

#include "frame/Roles.h"
#include "roles/Animations.h"
#include "roles/DropTarget.h"
#include "roles/FailureKinds.h"
#include "roles/Givers.h"
#include "roles/Outcomes.h"
#include "roles/StageScene.h"
#include "roles/Touches.h"
#include "stage09/Register.h"
#include "stage10/Register.h"
#include "stage24/Register.h"
#include "stage25/Register.h"

namespace pel {

// The roles that every stage shares. A stage with behaviour of its own adds a registration
// function in its folder (src/stages/stageNN/) and calls it here.
void registerRoles(ClipFactory& f) {
  addRole<StageScene>(f, "StageScene", RoleInfo::sceneRole());
  addRole<Pickup>(f, "Pickup");
  addRole<PartPickup>(f, "PartPickup");
  addRole<HeadPickup>(f, "HeadPickup");
  addRole<GiverClip>(f, "GiverClip");
  addRole<ItemContainer>(f, "ItemContainer");
  addRole<TapFlagClip>(f, "TapFlagClip");
  addRole<TapProp>(f, "TapProp");
  addRole<TrapClip>(f, "TrapClip");
  addRole<TouchCounter>(f, "TouchCounter");
  addRole<TimedAnim>(f, "Anim");
  addRole<GateClip>(f, "GateClip");
  addRole<ReturnClip>(f, "ReturnClip");
  addRole<WatcherClip>(f, "WatcherClip");
  addRole<FailureClip>(f, "FailureClip");
  addRole<SuccessClip>(f, "SuccessClip");
  addRole<DropTarget>(f, "DropTarget");
  f.checkContent(checkFailureKinds);
}

void registerStages(ClipFactory& f) {
  registerRoles(f);
  registerStage09(f);
  registerStage10(f);
  registerStage24(f);
  registerStage25(f);
}

}  // namespace pel
