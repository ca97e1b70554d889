// The step vocabulary as it runs: labels as frame targets, integer and list conditions, a
// state frame that arms a one-shot touch, "play has not ended", a merge that makes a kind again
// under its condition, a kept item that acts and stays, a kept touch that acts every time, and
// "x" moving the scene and its clips.
#include "World.h"
#include "frame/StageController.h"
#include "stages/roles/StageScene.h"

namespace pel::test {
namespace {

const char* kClips = R"({"clips": {
  "Root": {"code": "StageController", "frames": 2, "layers": [
    [{"frames": 2, "instance": "bg", "class": "Scene"}],
    [{"frames": 2, "instance": "itWin", "class": "Win"}]
  ]},
  "Win": {"code": "ItemWindow", "frames": 2, "layers": [
    [{"frames": 2, "instance": "itMc", "class": "Pics"}]
  ]},
  "Pics": {"code": "StopClip", "frames": 62},
  "Scene": {"code": "StageScene", "frames": 2, "params": {
    "fields": {"iti": 2, "kl": [], "taps": 0},
    "start": [{"arm": "keep", "keep": true, "do": [{"add": "taps", "by": 1}]}],
    "goals": {"box": [
      {"add": "iti", "by": -1},
      {"append": "kl", "value": 3},
      {"if": {"field": "iti", "eq": 0}, "do": [{"goto": "box", "frame": "done"}]},
      {"if": {"list": "kl", "is": [3, 3]}, "do": [{"set": "listok"}]},
      {"if": {"length": "kl", "ge": 3}, "do": [{"set": "long"}]}
    ]},
    "merges": {"itm": {"item": "hmc", "picture": 8,
                       "remake": [{"item": "fmc", "when": ["cflag", "!aflag"]}]}}
  }, "layers": [
    [{"frames": 2, "instance": "box", "class": "Box", "x": 0}],
    [{"frames": 2, "instance": "part", "class": "Part", "x": 200}],
    [{"frames": 2, "instance": "late", "class": "Late", "x": 400}],
    [{"frames": 2, "instance": "keep", "class": "Keep", "x": 600}]
  ]},
  "Keep": {"layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]},
  "Box": {"code": "DropTarget", "frames": 3, "labels": {"done": 3}, "params": {
    "at": {"done": [{"set": "arrived"}, {"arm": "self", "do": [{"add": "iti", "by": 10}]}]}
  }, "layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]},
  "Part": {"code": "PartPickup", "frames": 2,
    "params": {"item": "dmc", "picture": 4, "partFlag": "itemD", "mergeWhen": "itemD"},
    "layers": [[{"frames": 1, "rect": [100, 100], "fill": "#ffffff"}]]},
  "Late": {"code": "TapProp", "frames": 2,
    "params": {"do": [{"if": {"playing": false}, "do": [{"set": "afterEnd"}],
                       "else": [{"set": "duringPlay"}]}]},
    "layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]},
  "dmc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]},
  "hmc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]},
  "fmc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96], "x": -48, "y": -48}]]}
}, "tables": {"items": {
  "dmc": {"picture": 4, "inert": true},
  "fmc": {"picture": 6, "kept": true,
          "targets": [{"test": "box", "do": [{"add": "iti", "by": 100}]}]},
  "hmc": {"picture": 8, "inert": true}
}}})";

struct Stage : World {
  Stage() : World(kClips, gameFactory()) {
    root().gotoAndStop(2);
    tick();
  }
  StageController& ctl() { return dynamic_cast<StageController&>(root()); }
  StageScene& scene() { return dynamic_cast<StageScene&>(*at("bg")); }
};

TEST(Steps, CountersListsAndALabelledFrameTarget) {
  Stage w;
  w.tap(50, 50);
  EXPECT_EQ(w.scene().get("iti"), 1);
  EXPECT_EQ(w.at("bg.box")->currentFrame(), 1);
  w.tap(50, 50);
  EXPECT_EQ(w.scene().get("iti"), 0);
  EXPECT_EQ(w.at("bg.box")->currentFrame(), 3);  // "done"
  EXPECT_TRUE(w.scene().flag("arrived"));
  EXPECT_TRUE(w.scene().flag("listok"));
  EXPECT_FALSE(w.scene().flag("long"));
  EXPECT_EQ(w.scene().list("kl"), (std::vector<int>{3, 3}));
  // The touch that the "done" frame armed acts once, beside the goal touch.
  w.tap(50, 50);
  EXPECT_EQ(w.scene().get("iti"), 9);
  EXPECT_TRUE(w.scene().flag("long"));
  w.tap(50, 50);
  EXPECT_EQ(w.scene().get("iti"), 8);
}

TEST(Steps, PlayingHoldsUntilTheEndOfPlay) {
  Stage w;
  w.tap(450, 50);
  EXPECT_TRUE(w.scene().flag("duringPlay"));
  EXPECT_FALSE(w.scene().flag("afterEnd"));
  w.at("bg.late")->gotoAndStop(1);  // its frame 1 arms it again
  w.scene().Reset();
  w.tap(450, 50);
  EXPECT_TRUE(w.scene().flag("afterEnd"));
}

TEST(Steps, AKeptTouchActsOnEveryTouchAndOutlivesTheEndOfPlay) {
  Stage w;
  w.tap(650, 50);
  w.tap(650, 50);
  EXPECT_EQ(w.scene().get("taps"), 2);
  w.scene().Reset();
  w.tap(650, 50);
  EXPECT_EQ(w.scene().get("taps"), 3);
}

TEST(Steps, AMergeMakesAKindAgainOnlyWhenItsConditionHolds) {
  for (bool held : {false, true}) {
    Stage w;
    w.scene().set("itemD", 1);
    w.scene().set("cflag", held ? 1 : 0);
    w.tap(250, 50);
    ASSERT_EQ(w.ctl().itemCount(), held ? 2 : 1) << held;
    EXPECT_EQ(w.ctl().itemAt(0)->className(), "hmc");
    EXPECT_EQ(w.at("itWin.itMc")->currentFrame(), 8);
    if (held) {
      EXPECT_EQ(w.ctl().itemAt(1)->className(), "fmc");
    }
  }
}

TEST(Steps, AKeptItemActsOnEveryReleaseAndStays) {
  Stage w;
  w.scene().set("itemD", 1);
  w.scene().set("cflag", 1);
  w.tap(250, 50);
  w.at("itWin")->gotoAndStop(1);
  Clip* fish = w.ctl().itemAt(1);
  ASSERT_NE(fish, nullptr);
  for (int drop = 1; drop <= 2; ++drop) {
    w.down(0, fish->x(), fish->y());
    w.tick();
    w.move(0, 50, 50);
    w.tick(2);
    w.up(0, 50, 50);
    w.tick();
    EXPECT_EQ(w.scene().get("iti"), 2 + 100 * drop);
    EXPECT_EQ(w.ctl().itemCount(), 2);
    EXPECT_EQ(fish->x(), 200);  // back in its slot
  }
}

// "x" sets a clip's position in its parent: the scene itself ("scene", from a clip two levels
// down as well as from the scene's own touch), a child by path, and "self".
const char* kMoves = R"({"clips": {
  "Root": {"code": "StageController", "frames": 2, "layers": [
    [{"frames": 2, "instance": "bg", "class": "Scene"}]
  ]},
  "Scene": {"code": "StageScene", "frames": 2, "params": {
    "itemFlag": "",
    "start": [{"arm": "btn", "do": [{"x": "scene", "to": -400}, {"x": "mark", "to": 12.5},
                                    {"play": "anim", "frame": 2}]}]
  }, "layers": [
    [{"frames": 2, "instance": "btn", "class": "Btn", "x": 0}],
    [{"frames": 2, "instance": "mark", "class": "Btn", "x": 300}],
    [{"frames": 2, "instance": "anim", "class": "Anim3"}]
  ]},
  "Btn": {"layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]},
  "Anim3": {"code": "Anim", "frames": 3, "params": {"stopAt": [1]},
    "layers": [[{"frames": [2, 3], "instance": "in", "class": "Inner"}]]},
  "Inner": {"code": "Anim", "frames": 2, "params": {"at": {"2": [
    {"x": "scene", "to": 0}, {"x": "self", "to": 7}]}}}
}})";

TEST(Steps, XMovesTheSceneAndItsClipsFromAnyDepth) {
  World w(kMoves, gameFactory());
  w.root().gotoAndStop(2);
  w.tick();
  Clip* bg = w.at("bg");
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->x(), 0);
  w.tap(50, 50);
  EXPECT_EQ(bg->x(), -400);
  EXPECT_EQ(w.at("bg.mark")->x(), 12.5);
  // The inner clip, a grandchild of the scene, brings it back on its frame 2.
  w.tick(2);
  EXPECT_EQ(bg->x(), 0);
  EXPECT_EQ(w.at("bg.anim.in")->x(), 7);
  // The touch was one shot: a second tap moves nothing.
  w.tap(50, 50);
  EXPECT_EQ(bg->x(), 0);
}

}  // namespace
}  // namespace pel::test
