#include "Givers.h"

#include "StageScene.h"
#include "frame/Common.h"
#include "frame/StageController.h"
#include "items/DraggableItem.h"

namespace pel {

DraggableItem* makeItem(Clip& giver, const std::string& kind) {
  StageScene* s = sceneOf(giver);
  if (s && s->ended()) return nullptr;  // play is over: nothing more enters the bar
  StageController* c = controllerOf(giver);
  if (!c) return nullptr;
  auto made = giver.rt().create(kind, kind);
  if (!made) return nullptr;
  auto* item = dynamic_cast<DraggableItem*>(made.get());
  if (!item) {
    giver.rt().warn("clip class " + kind + " is not an item");
    return nullptr;
  }
  c->addChild(std::move(made));
  c->addItem(item);
  return item;
}

DraggableItem* giveItem(Clip& giver, const std::string& kind, int picture) {
  DraggableItem* item = makeItem(giver, kind);
  if (!item) return nullptr;
  StageController* c = controllerOf(giver);
  c->setup();
  if (Clip* win = c->child("itWin")) {
    win->gotoAndStop(2);
    if (Clip* pic = win->child("itMc")) pic->gotoAndStop(picture);
  }
  return item;
}

// ---- Pickup

Pickup::Pickup(const ClipInit& init) : Clip(init) {
  script(1, &Pickup::frame1);
  script(2, &Pickup::taken);
}

Clip* Pickup::touchClip() const {
  std::string on = strParam("touchOn", "");
  return on.empty() ? const_cast<Pickup*>(this) : child(on);
}

void Pickup::frame1() {
  stop();
  parentObject = controllerOf(*this);
  setTouchPointMode(*this);
  on(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
}

void Pickup::taken() {
  stop();
}

void Pickup::setFlags(const char* param) {
  StageScene* s = sceneOf(*this);
  if (!s) return;
  if (auto f = params().find(param); f != params().end())
    for (const auto& name : *f) s->set(name.get<std::string>(), 1);
}

void Pickup::onTouchEnd(const Event&) {
  StageScene* s = sceneOf(*this);
  if (s && s->ended()) return;  // play is over: the pickup stays where it is
  if (giveItem(*this, strParam("item"), intParam("picture"))) {
    if (s && !s->itemFlag().empty()) s->set(s->itemFlag(), 1);
    setFlags("flags");
  }
  off(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
  gotoAndStop(2);
}

// ---- PartPickup

PartPickup::PartPickup(const ClipInit& init) : Pickup(init) {}

void PartPickup::onTouchEnd(const Event&) {
  StageScene* s = sceneOf(*this);
  if (s && s->ended()) return;
  bool complete = s != nullptr;
  if (auto p = params().find("partners"); s && p != params().end())
    for (const auto& name : *p) complete = complete && s->flag(name.get<std::string>());
  if (complete) {
    // The scene's merge; stage scenes that have one override itm()/itm2() (see MergeScene).
    s->merge(strParam("merge", "itm"));
  } else if (giveItem(*this, strParam("item"), intParam("picture"))) {
    if (s) s->set(strParam("partFlag"), 1);
  }
  off(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
  if (s && !s->itemFlag().empty() && !params().value("noItemFlag", false)) s->set(s->itemFlag(), 1);
  if (int host = intParam("hostThen", 0); host > 0 && parent()) parent()->gotoAndStop(host);
  gotoAndStop(2);
}

// ---- HeadPickup

HeadPickup::HeadPickup(const ClipInit& init) : Pickup(init) {
  script(2, &HeadPickup::frame2);
}

void HeadPickup::frame2() {
  stop();
  if (Clip* slot = parent()) slot->gotoAndStop(1);
}

// ---- GiverClip

GiverClip::GiverClip(const ClipInit& init) : Clip(init) {
  script(intParam("last", totalFrames()), &GiverClip::lastFrame);
  if (auto at = params().find("sounds"); at != params().end())
    for (auto& [k, v] : at->items()) script(std::stoi(k), &GiverClip::soundFrame);
}

void GiverClip::soundFrame() {
  if (auto at = params().find("sounds"); at != params().end())
    if (auto s = at->find(std::to_string(currentFrame())); s != at->end())
      playSound(*this, s->get<std::string>());
}

void GiverClip::lastFrame() {
  stop();
  parentObject = controllerOf(*this);
  mc = giveItem(*this, strParam("item"), intParam("picture"));
  StageScene* s = sceneOf(*this);
  if (mc && s) {
    if (!params().value("noItemFlag", false) && !s->itemFlag().empty()) s->set(s->itemFlag(), 1);
    if (auto f = params().find("flags"); f != params().end())
      for (const auto& name : *f) s->set(name.get<std::string>(), 1);
  }
  if (int host = intParam("hostThen", 0); host > 0 && parent()) parent()->gotoAndStop(host);
}

// ---- ItemContainer

ItemContainer::ItemContainer(const ClipInit& init) : Clip(init) {
  script(1, &ItemContainer::frame1);
  script(2, &ItemContainer::frame2);
}

void ItemContainer::frame1() {
  stop();
  setTouchPointMode(*this);
  on(this, EventKind::TouchEnd, &ItemContainer::onTouchEnd);
}

void ItemContainer::frame2() {
  stop();
}

void ItemContainer::onTouchEnd(const Event&) {
  off(this, EventKind::TouchEnd, &ItemContainer::onTouchEnd);
  if (std::string snd = strParam("sound", ""); !snd.empty()) playSound(*this, snd);
  gotoAndStop(2);
}

}  // namespace pel
