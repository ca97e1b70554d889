// The item givers on a small stage: parts of a set, an animation that gives on its last frame,
// a head taken from its slot, and nothing given once play has ended.
#include "World.h"
#include "frame/StageController.h"
#include "stages/roles/StageScene.h"

namespace pel::test {
namespace {

// The parts of the scene stand 200 apart, so a tap at x 50 meets the part, 450 the head and 650
// the heap. A span's "frames" is the frame it is on: the part and the head have their rectangle on
// frame 1 only and cannot be hit on frame 2. An item's picture number is the frame that itMc shows
// in the window.
const char* kClips = R"({"clips": {
  "Root": {"code": "StageController", "frames": 2, "layers": [
    [{"frames": 2, "instance": "bg", "class": "Scene"}],
    [{"frames": 2, "instance": "itWin", "class": "Win"}]
  ]},
  "Win": {"code": "ItemWindow", "frames": 2, "layers": [
    [{"frames": 2, "instance": "itMc", "class": "Pics"}]
  ]},
  "Pics": {"code": "StopClip", "frames": 62},
  "Scene": {"code": "StageScene", "frames": 2,
    "params": {"fields": {"n": 0}, "merges": {"itm": {"item": "bmc", "picture": 2}}},
    "layers": [
    [{"frames": 2, "instance": "part", "class": "Part", "x": 0}],
    [{"frames": 2, "instance": "box", "class": "Box", "x": 200}],
    [{"frames": 2, "instance": "slot", "class": "Slot", "x": 400}],
    [{"frames": 2, "instance": "heap", "class": "Heap", "x": 600}]
  ]},
  "Part": {"code": "PartPickup", "frames": 2,
    "params": {"item": "amc", "picture": 7, "partFlag": "itemA", "mergeWhen": "itemB"},
    "layers": [[{"frames": 1, "rect": [100, 100], "fill": "#ffffff"}]]},
  "Box": {"code": "DropTarget", "frames": 3, "layers": [[{"frames": 2, "class": "Giver"}]]},
  "Giver": {"code": "GiverClip", "frames": 5,
    "params": {"item": "cmc", "picture": 3,
               "at": {"5": [{"set": "cflag"}, {"goto": "host", "frame": 3}]}}},
  "Slot": {"code": "StopClip", "frames": 2, "layers": [
    [{"frames": 2, "instance": "hed", "class": "Head"}]
  ]},
  "Head": {"code": "HeadPickup", "frames": 2, "params": {"item": "bmc", "picture": 2},
    "layers": [[{"frames": 1, "rect": [100, 100], "fill": "#ffffff"}]]},
  "Heap": {"code": "Pickup", "params": {"item": "cmc", "picture": 3, "touchOn": "hMc",
      "picks": [{"when": "!aflag", "do": [{"set": "aflag"}, {"goto": "self.left", "frame": 2}]},
                {"when": "!bflag", "do": [{"set": "bflag"}, {"goto": "self.left", "frame": 3}]}],
      "do": [{"add": "n", "by": 1}]},
    "layers": [[{"instance": "left", "class": "Left"}],
               [{"instance": "hMc", "class": "Hit"}]]},
  "Left": {"code": "StopClip", "frames": 3},
  "Hit": {"layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]},
  "amc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]},
  "bmc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]},
  "cmc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]}
}, "tables": {"items": {
  "amc": {"picture": 7, "inert": true},
  "bmc": {"picture": 2, "inert": true},
  "cmc": {"picture": 3, "inert": true}
}}})";

struct Stage : World {
  Stage() : World(kClips, gameFactory()) {
    // The scene and the item window are placed on frame 2 of Root, so neither can be looked up
    // before this.
    root().gotoAndStop(2);
    tick();  // the scene's frame 2: start values, the clips arm themselves
  }
  // Casting to a reference throws when the clip has another class, so a wrong fixture fails at
  // once.
  StageController& ctl() { return dynamic_cast<StageController&>(root()); }
  StageScene& scene() { return dynamic_cast<StageScene&>(*at("bg")); }
};

// Nothing here sets itemB, the flag named by mergeWhen, so the part gives its own amc and not the
// bmc listed under the scene's merges.
TEST(Givers, APartWithoutItsPartnerGivesItselfOnce) {
  Stage w;
  w.tap(50, 50);
  ASSERT_EQ(w.ctl().itemCount(), 1);
  EXPECT_EQ(w.ctl().itemAt(0)->className(), "amc");
  EXPECT_EQ(w.at("itWin")->currentFrame(), 2);
  EXPECT_EQ(w.at("itWin.itMc")->currentFrame(), 7);
  EXPECT_TRUE(w.scene().flag("itemA"));
  EXPECT_TRUE(w.scene().flag("itemflag"));
  EXPECT_EQ(w.at("bg.part")->currentFrame(), 2);
  // Puts the window back first, so that an open window cannot be the reason why the second tap
  // gives nothing.
  w.at("itWin")->gotoAndStop(1);
  w.tap(50, 50);
  EXPECT_EQ(w.ctl().itemCount(), 1);
}

TEST(Givers, AGiverGivesOnItsLastFrameAndMovesItsHost) {
  Stage w;
  // Frame 2 of the box is the one that holds the giver, which appears on its own frame 1. Three
  // ticks bring it to frame 4, still without an item; the fourth reaches frame 5, where it gives
  // and runs its "at" steps.
  w.at("bg.box")->gotoAndStop(2);
  w.tick(3);
  EXPECT_EQ(w.ctl().itemCount(), 0);
  w.tick(1);
  ASSERT_EQ(w.ctl().itemCount(), 1);
  EXPECT_EQ(w.ctl().itemAt(0)->className(), "cmc");
  EXPECT_TRUE(w.scene().flag("cflag"));
  // The "host" of the giver's goto is the box that contains it.
  EXPECT_EQ(w.at("bg.box")->currentFrame(), 3);
}

TEST(Givers, AHeadTakenEmptiesItsSlot) {
  Stage w;
  // The head exists only on frame 2 of the slot. Taking it sends the slot back to frame 1, which
  // removes the head, so the lookup by path ends in null.
  w.at("bg.slot")->gotoAndStop(2);
  w.tap(450, 50);
  ASSERT_EQ(w.ctl().itemCount(), 1);
  EXPECT_EQ(w.ctl().itemAt(0)->className(), "bmc");
  EXPECT_EQ(w.at("bg.slot")->currentFrame(), 1);
  EXPECT_EQ(w.at("bg.slot.hed"), nullptr);
}

TEST(Givers, APickupWithPicksGivesOnceATouchWhileAPickHolds) {
  Stage w;
  // This pointer stays good across the taps because the heap never leaves the frame that holds the
  // child.
  Clip* left = w.at("bg.heap.left");
  // Each touch: how many items are held, the frame of the child that shows what is left.
  const std::vector<std::pair<int, int>> after = {{1, 2}, {2, 3}, {2, 3}, {2, 3}};
  for (std::size_t touch = 0; touch < after.size(); ++touch) {
    w.tap(650, 50);
    EXPECT_EQ(w.ctl().itemCount(), after[touch].first) << touch;
    EXPECT_EQ(left->currentFrame(), after[touch].second) << touch;
    w.at("itWin")->gotoAndStop(1);
  }
  EXPECT_EQ(w.ctl().itemAt(0)->className(), "cmc");
  EXPECT_EQ(w.ctl().itemAt(1)->className(), "cmc");
  EXPECT_TRUE(w.scene().flag("aflag"));
  EXPECT_TRUE(w.scene().flag("bflag"));
  EXPECT_TRUE(w.scene().flag("itemflag"));
  EXPECT_EQ(w.scene().get("n"), 2);  // the common steps ran with each give, not after
  EXPECT_EQ(w.at("bg.heap")->currentFrame(), 1);
}

// The first tap uses up the aflag pick, then Reset ends play. The bflag pick would still hold for
// the second tap, so its flag staying unset and `left` staying on 2 show that the touch was
// refused.
TEST(Givers, APickupWithPicksStaysArmedWhilePlayIsOverAndGivesNothing) {
  Stage w;
  w.tap(650, 50);
  w.at("itWin")->gotoAndStop(1);
  w.scene().Reset();
  w.tap(650, 50);
  // The first tap had given one item, so 0 also shows that Reset dropped what was held.
  EXPECT_EQ(w.ctl().itemCount(), 0);
  EXPECT_FALSE(w.scene().flag("bflag"));
  EXPECT_EQ(w.at("bg.heap.left")->currentFrame(), 2);
  EXPECT_EQ(w.at("itWin")->currentFrame(), 1);
}

TEST(Givers, NothingIsGivenOncePlayHasEnded) {
  Stage w;
  w.scene().Reset();
  w.tap(50, 50);  // the part stays untaken and armed
  EXPECT_EQ(w.ctl().itemCount(), 0);
  EXPECT_EQ(w.at("bg.part")->currentFrame(), 1);
  w.at("bg.box")->gotoAndStop(2);
  // Two ticks more than the four the giver needs to reach its last frame, so it had its chance to
  // give.
  w.tick(6);
  EXPECT_EQ(w.ctl().itemCount(), 0);
  EXPECT_EQ(w.at("itWin")->currentFrame(), 1);
}

}  // namespace
}  // namespace pel::test
