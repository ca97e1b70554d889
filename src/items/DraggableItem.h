#pragma once

#include <array>

#include "ItemKinds.h"
#include "runtime/Clip.h"

namespace pel {

class StageController;
class StageScene;

// An item in the inventory bar: dragged by its touch point, tested every frame against its
// kind's targets in the scene, and on a release either taken by the first target that accepts it
// (it leaves the bar and changes the scene) or put back into its slot. Its kind (the class
// name, or param "kind") selects the row of the item table.
class DraggableItem : public Clip {
 public:
  explicit DraggableItem(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  // The release step.
  void Endm();
  // The removal: per-frame test off, out of `itemMcList`, out of the controller's display list.
  void Endm2();

  const ItemKind* kind() const { return kind_; }
  StageController* parentObject = nullptr;
  std::array<bool, 4> hit{};  // hit, hit2, hit3, hit4

 protected:
  void frame1();
  void onTouchBegin(const Event& ev);
  void onTouchEnd(const Event& ev);
  void hitMc();
  StageScene* scene() const;
  bool accepts(const ItemTarget& t) const;
  void apply(const ItemTarget& t);

 private:
  const ItemKind* kind_ = nullptr;
};

}  // namespace pel
