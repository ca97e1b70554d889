#include "Register.h"

#include "items/DraggableItem.h"
#include "runtime/ClipFactory.h"
#include "roles/Animations.h"
#include "roles/DropTarget.h"
#include "roles/Givers.h"
#include "roles/Outcomes.h"
#include "roles/StageScene.h"
#include "roles/Touches.h"
#include "stage02/Stage2Scene.h"

namespace pel {

void registerStages(ClipFactory& f) {
  f.add<StageScene>("StageScene");
  f.add<DraggableItem>("DraggableItem");
  f.add<Pickup>("Pickup");
  f.add<PartPickup>("PartPickup");
  f.add<HeadPickup>("HeadPickup");
  f.add<GiverClip>("GiverClip");
  f.add<ItemContainer>("ItemContainer");
  f.add<TapFlagClip>("TapFlagClip");
  f.add<TapProp>("TapProp");
  f.add<TrapClip>("TrapClip");
  f.add<TouchCounter>("TouchCounter");
  f.add<GateClip>("GateClip");
  f.add<ReturnClip>("ReturnClip");
  f.add<WatcherClip>("WatcherClip");
  f.add<FailureClip>("FailureClip");
  f.add<SuccessClip>("SuccessClip");
  f.add<Stage2Scene>("Stage2Scene");
  f.add<DropTarget>("DropTarget");
}

}  // namespace pel
