#pragma once

#include <string>
#include <vector>

#include "InventoryHolder.h"
#include "Steps.h"
#include "runtime/Clip.h"

namespace pel {

class HeldItem;
class SaveData;

// `game`: the frame a stage runs in. Frame 1 plays the intro; frame 2 holds the scene `bg`,
// the inventory bar, the item window, the pan buttons, the menu button and the outcome panels.
// It owns the inventory `itemMcList`, laid out along the bottom by `setup()`.
//
// Variants by param "variant": "plain", "tutorial" (stage 1: shows `tyu` until the tutorial was
// closed once), "touchEndMenu" (stage 2: the menu button answers a touch end, not a click),
// "review" (stage 3), "menuCopy" (stage 10), "moveCounter" (stage 24: the move counter `idou`).
// The variant children themselves (`tyu`, `reb`, `me`) are content.
class StageController : public Clip, public InventoryHolder {
 public:
  explicit StageController(const ClipInit& init);
  static void readParams(ParamSet& p);
  bool field(std::string_view name, std::string& out) const override;
  int itemCount() const override { return static_cast<int>(itemMcList.size()); }
  Clip* itemAt(int slot) const override;

  // Lays the bar out: item i (from 0) at x = 80 + 120 i, y = 980.
  void setup();
  // Removes every item in the bar.
  void itReset();
  // Adds a code-created item above every authored child and at the end of the bar.
  void addItem(HeldItem* item);

  std::vector<HeldItem*> itemMcList;
  int idou = 0;
  bool ft = false;
  SaveData* so = nullptr;
  std::string appid;
  // Set when play has ended in the ending (stage 25): it counts as the outcome that shows.
  bool endingShown = false;

 private:
  void frame1();
  void frame2();
  void onClick();
  void removeStrayItems();
};

// The intro on the controller's frame 1; its last frame starts play.
class IntroClip : public Clip {
 public:
  explicit IntroClip(const ClipInit& init);

 private:
  void lastFrame();
};

}  // namespace pel
