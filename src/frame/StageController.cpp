#include "StageController.h"

#include <algorithm>

#include "Common.h"
#include "HeldItem.h"

namespace pel {

StageController::StageController(const ClipInit& init) : Clip(init) {
  script(1, &StageController::frame1);
  script(2, &StageController::frame2);
}

void StageController::readParams(ParamSet& p) {
  (void)p.choice("variant", "plain",
                 {"plain", "tutorial", "touchEndMenu", "review", "menuCopy", "moveCounter"});
}

void StageController::frame1() {
  stop();
  // A retry from a failure that did not end play (nothing emptied the bar) still leaves no item
  // over the intro: their per-frame tests would look for a scene that is not there.
  removeStrayItems();
  itemMcList.clear();
}

void StageController::frame2() {
  stop();
  if (strParam("variant") == "tutorial") {
    so = &openSave(*this);
    appid = applicationId(*this);
    ft = so->getBool("ft");
    if (!ft)
      if (Clip* tyu = child("tyu")) tyu->gotoAndStop(2);
  }
  // No item may outlive a retry outside the list: anything still held goes before the new bar.
  removeStrayItems();
  itemMcList.clear();
  if (strParam("variant") == "moveCounter") idou = 0;
  setup();
  if (strParam("variant") == "touchEndMenu")
    on(child("meBtn"), EventKind::TouchEnd, &StageController::onClick);
  else
    on(child("meBtn"), EventKind::Click, &StageController::onClick);
}

void StageController::removeStrayItems() {
  std::vector<HeldItem*> stray;
  for (std::size_t i = 0; i < childCount(); ++i)
    if (auto* it = dynamic_cast<HeldItem*>(childAt(i))) stray.push_back(it);
  for (HeldItem* it : stray) it->Endm2();
}

void StageController::onClick() {
  if (Clip* me = root()->child("me")) me->gotoAndStop(2);
}

void StageController::setup() {
  for (std::size_t i = 0; i < itemMcList.size(); ++i) {
    itemMcList[i]->itemClip().setX(80 + 120 * static_cast<double>(i));
    itemMcList[i]->itemClip().setY(980);
  }
}

void StageController::itReset() {
  const std::size_t m = itemMcList.size();
  for (std::size_t k = 0; k < m && !itemMcList.empty(); ++k) itemMcList.front()->Endm2();
}

void StageController::addItem(HeldItem* item) {
  itemMcList.push_back(item);
}

Clip* StageController::itemAt(int slot) const {
  if (slot < 0 || slot >= itemCount()) return nullptr;
  return &itemMcList[static_cast<std::size_t>(slot)]->itemClip();
}

bool StageController::field(std::string_view name, std::string& out) const {
  if (name == "idou") return reportField(out, idou);
  if (name == "items") return reportField(out, itemCount());
  if (name == "ft") return reportField(out, ft);
  return false;
}

IntroClip::IntroClip(const ClipInit& init) : Clip(init) {
  script(totalFrames(), &IntroClip::lastFrame);
}

void IntroClip::lastFrame() {
  stop();
  if (Clip* p = parent()) p->gotoAndStop(2);
}

}  // namespace pel
