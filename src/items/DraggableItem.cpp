/*
 * Carries one inventory item from drag to release. A frame tick handler keeps recording in hit
 * which targets the item overlaps, and the release reads those flags and asks each hit target's
 * condition before running its effect. frame1() must run first, as it caches the parent controller
 * through which scene() finds the "bg" clip.
 */
#include "DraggableItem.h"

#include <algorithm>

#include "frame/Common.h"
#include "frame/Roles.h"
#include "frame/SceneContract.h"
#include "frame/StageController.h"
#include "runtime/Content.h"

namespace pel {

DraggableItem::DraggableItem(const ClipInit& init) : Clip(init) {
  RunReader rowReader(rt(), className());
  if (const TableRow* row = rt().content().row("items", className())) {
    ParamSet p(row->value, rowReader);
    kind_ = readItemKind(p);
  } else {
    rt().warn("no item kind \"" + className() + "\"");
    // Inert leaves the target list empty, so frame1() adds no tick handler and a release just ends
    // in setup().
    kind_.inert = true;
  }
  script(1, &DraggableItem::frame1);
}

ItemKind DraggableItem::readParams(ParamSet&) {
  return {};  // an item class takes no params: its row says what it does
}

SceneContract* DraggableItem::scene() const {
  return parentObject ? dynamic_cast<SceneContract*>(parentObject->child("bg")) : nullptr;
}

void DraggableItem::frame1() {
  stop();
  parentObject = dynamic_cast<StageController*>(parent());
  hit.fill(false);
  setTouchPointMode(*this);
  on(this, EventKind::TouchBegin, &DraggableItem::onTouchBegin);
  on(this, EventKind::TouchEnd, &DraggableItem::onTouchEnd);
  if (!kind_.targets.empty()) on(&rt().frameTick(), EventKind::EnterFrame, &DraggableItem::hitMc);
}

void DraggableItem::onTouchBegin(const Event& ev) {
  startTouchDrag(ev.touchId);
}

void DraggableItem::onTouchEnd(const Event& ev) {
  stopTouchDrag(ev.touchId);
  Endm();
}

void DraggableItem::hitMc() {
  SceneContract* s = scene();
  if (!s) return;
  // Returning here leaves hit as the last test set it, and a release reads those flags.
  if (!holds(kind_.testWhile, s)) return;
  Rect mine = bounds();
  for (std::size_t i = 0; i < kind_.targets.size() && i < hit.size(); ++i) {
    // A target that the scene's current frame does not hold is not hit.
    Clip* t = s->sceneClip().find(kind_.targets[i].test);
    hit[i] = t && mine.overlaps(t->bounds());
  }
}

bool DraggableItem::accepts(const ItemTarget& t) const {
  SceneContract* s = scene();
  return s && holds(t.when, s);
}

void DraggableItem::apply(const ItemTarget& t) {
  // There is no touch keeper, which matches the load check forbidding touches in item effects.
  if (SceneContract* s = scene()) runSteps(t.effect, StepEnv{*this, s, nullptr});
}

void DraggableItem::Endm() {
  if (isRemoved()) return;
  StageController* ctl = parentObject;
  const auto& targets = kind_.targets;
  if (kind_.kept) {
    // Each accepts() call comes after the earlier effects, so one target's steps can change
    // whether the next accepts.
    for (std::size_t i = 0; i < targets.size() && i < hit.size(); ++i)
      if (hit[i] && accepts(targets[i])) apply(targets[i]);
  } else {
    // Order decides: with hit = {false, true, true}, target 1 is taken if it accepts and target 2
    // is not looked at.
    for (std::size_t i = 0; i < targets.size() && i < hit.size(); ++i) {
      if (!hit[i] || !accepts(targets[i])) continue;
      // Out of the bar first: a target frame that ends play finds the bar without this item.
      Endm2();
      apply(targets[i]);
      break;
    }
  }
  if (ctl) ctl->setup();
}

// Takes the item out of the bar but leaves parentObject set, so the apply() that follows in Endm()
// still reaches the scene. Before frame1() has run parentObject is null, hence the fallback to
// parent().
void DraggableItem::Endm2() {
  off(&rt().frameTick(), EventKind::EnterFrame, &DraggableItem::hitMc);
  StageController* ctl = parentObject ? parentObject : dynamic_cast<StageController*>(parent());
  if (!ctl) return;
  auto& list = ctl->itemMcList;
  // An item that is not in the list takes no other entry with it.
  auto it = std::find(list.begin(), list.end(), static_cast<HeldItem*>(this));
  if (it != list.end()) list.erase(it);
  ctl->removeChild(this);
}

bool DraggableItem::field(std::string_view name, std::string& out) const {
  if (name == "hit") return reportField(out, hit[0]);
  if (name == "hit2") return reportField(out, hit[1]);
  if (name == "hit3") return reportField(out, hit[2]);
  if (name == "hit4") return reportField(out, hit[3]);
  return false;
}

}  // namespace pel
