/*
 * Creates an item clip by class name, hands it to the stage controller and, for giveItem, shows it
 * in the item window. giveItem builds on makeItem, so a refusal there ends both with nullptr.
 */
#include "Give.h"

#include "Common.h"
#include "HeldItem.h"
#include "SceneContract.h"
#include "StageController.h"

namespace pel {

HeldItem* makeItem(Clip& giver, const std::string& kind) {
  SceneContract* s = sceneOf(giver);
  if (!s)
    if (StageController* c = controllerOf(giver)) s = dynamic_cast<SceneContract*>(c->child("bg"));
  if (s && s->ended()) return nullptr;  // play is over: nothing more enters the bar
  StageController* c = controllerOf(giver);
  if (!c) return nullptr;
  auto made = giver.rt().create(kind, kind);
  if (!made) return nullptr;
  // The pointer is taken before the move below, which leaves `made` empty; a clip of another class
  // goes away with `made` on return.
  auto* item = dynamic_cast<HeldItem*>(made.get());
  if (!item) {
    giver.rt().warn("clip class " + kind + " is not an item");
    return nullptr;
  }
  c->addChild(std::move(made));
  c->addItem(item);
  return item;
}

HeldItem* giveItem(Clip& giver, const std::string& kind, int picture) {
  HeldItem* item = makeItem(giver, kind);
  if (!item) return nullptr;
  StageController* c = controllerOf(giver);
  c->setup();
  if (Clip* win = c->child("itWin")) {
    win->gotoAndStop(2);
    if (Clip* pic = win->child("itMc")) pic->gotoAndStop(picture);
  }
  return item;
}

}  // namespace pel
