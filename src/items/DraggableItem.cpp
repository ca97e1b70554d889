#include "DraggableItem.h"

#include <algorithm>

#include "frame/Common.h"
#include "frame/StageController.h"
#include "stages/roles/StageScene.h"

namespace pel {

DraggableItem::DraggableItem(const ClipInit& init) : Clip(init) {
  kind_ = findItemKind(strParam("kind", init.def->name));
  if (!kind_) rt().warn("no item kind \"" + strParam("kind", init.def->name) + "\"");
  script(1, &DraggableItem::frame1);
}

StageScene* DraggableItem::scene() const {
  return parentObject ? dynamic_cast<StageScene*>(parentObject->child("bg")) : nullptr;
}

void DraggableItem::frame1() {
  stop();
  parentObject = dynamic_cast<StageController*>(parent());
  hit.fill(false);
  setTouchPointMode(*this);
  on(this, EventKind::TouchBegin, &DraggableItem::onTouchBegin);
  on(this, EventKind::TouchEnd, &DraggableItem::onTouchEnd);
  if (kind_ && !kind_->targets.empty())
    on(&rt().frameTick(), EventKind::EnterFrame, &DraggableItem::hitMc);
}

void DraggableItem::onTouchBegin(const Event& ev) {
  startTouchDrag(ev.touchId);
}

void DraggableItem::onTouchEnd(const Event& ev) {
  stopTouchDrag(ev.touchId);
  Endm();
}

void DraggableItem::hitMc() {
  StageScene* s = scene();
  if (!s || !kind_) return;
  if (!kind_->testGate.empty() && !s->flag(kind_->testGate)) return;
  Rect mine = bounds();
  for (std::size_t i = 0; i < kind_->targets.size() && i < hit.size(); ++i) {
    // A target that the scene's current frame does not hold is not hit.
    Clip* t = s->find(kind_->targets[i].path);
    hit[i] = t && mine.overlaps(t->bounds());
  }
}

bool DraggableItem::accepts(const ItemTarget& t) const {
  StageScene* s = scene();
  if (!s) return false;
  return std::all_of(t.accept.begin(), t.accept.end(),
                     [s](const Cond& c) { return s->get(c.field) == c.equals; });
}

void DraggableItem::apply(const ItemTarget& t) {
  StageScene* s = scene();
  if (!s) return;
  for (const Branch& b : t.effect) {
    bool holds = std::all_of(b.when.begin(), b.when.end(),
                             [s](const Cond& c) { return s->get(c.field) == c.equals; });
    if (!holds) continue;
    for (const Step& st : b.steps) {
      switch (st.op) {
        case Step::Op::Frame:
          if (Clip* c = s->find(st.target)) c->gotoAndStop(st.value);
          break;
        case Step::Op::PlayFrom:
          if (Clip* c = s->find(st.target)) c->gotoAndPlay(st.value);
          break;
        case Step::Op::NextFrame:
          if (Clip* c = s->find(st.target)) c->nextFrame();
          break;
        case Step::Op::Set:
          s->set(st.target, st.value);
          break;
        case Step::Op::Append:
          s->kinokoList.push_back(st.value);
          break;
      }
    }
    return;
  }
}

void DraggableItem::Endm() {
  if (isRemoved() || !kind_) return;
  StageController* ctl = parentObject;
  const auto& targets = kind_->targets;
  if (kind_->kept) {
    for (std::size_t i = 0; i < targets.size() && i < hit.size(); ++i)
      if (hit[i] && accepts(targets[i])) apply(targets[i]);
  } else {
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

void DraggableItem::Endm2() {
  off(&rt().frameTick(), EventKind::EnterFrame, &DraggableItem::hitMc);
  StageController* ctl = parentObject ? parentObject : dynamic_cast<StageController*>(parent());
  if (!ctl) return;
  auto& list = ctl->itemMcList;
  // An item that is not in the list takes no other entry with it.
  auto it = std::find(list.begin(), list.end(), this);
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
