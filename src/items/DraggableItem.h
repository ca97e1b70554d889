#pragma once

#include <array>

#include "ItemKinds.h"
#include "frame/HeldItem.h"
#include "runtime/Clip.h"

namespace pel {

class SceneContract;
class StageController;

// An item in the inventory bar: dragged by its touch point, tested every frame against its
// kind's targets in the scene, and on a release either taken by the first target that accepts it
// (it leaves the bar and changes the scene) or put back into its slot. Its kind is the row of
// the item table under its class name.
class DraggableItem : public Clip, public HeldItem {
 public:
  explicit DraggableItem(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;
  static ItemKind readParams(ParamSet& p);

  Clip& itemClip() override { return *this; }
  // The release step.
  void Endm();
  void Endm2() override;

  const ItemKind& kind() const { return kind_; }
  StageController* parentObject = nullptr;
  std::array<bool, 4> hit{};  // hit, hit2, hit3, hit4

 protected:
  void frame1();
  void onTouchBegin(const Event& ev);
  void onTouchEnd(const Event& ev);
  void hitMc();
  SceneContract* scene() const;
  bool accepts(const ItemTarget& t) const;
  void apply(const ItemTarget& t);

 private:
  ItemKind kind_;
};

}  // namespace pel
