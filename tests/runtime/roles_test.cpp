// The timed scene roles on a small scene: a touch counter with its reaction, a watcher's flag
// cycle and a gate that opens its flag only on its last frame.
#include "World.h"
#include "frame/SceneContract.h"
#include "stages/roles/StageScene.h"
#include "stages/roles/Touches.h"

namespace pel::test {
namespace {

const char* kClips = R"({"clips": {
  "Root": {"code": "StageScene", "frames": 2, "params": {"itemFlag": ""}, "layers": [
    [{"frames": 2, "instance": "neco", "class": "Cat"}],
    [{"frames": 2, "instance": "kanshi", "class": "Watch", "x": 300}],
    [{"frames": 2, "instance": "box", "class": "GateHost", "x": 400}],
    [{"frames": 2, "instance": "lid", "class": "LateHost", "x": 600}],
    [{"frames": 2, "instance": "ring", "class": "LastLoop", "x": 800}]
  ]},
  "Cat": {"code": "TouchCounter", "frames": 3, "layers": [
    [{"rect": [100, 100], "fill": "#ffffff"}],
    [{"frames": 2, "class": "Back"}]
  ]},
  "Back": {"code": "ReturnClip", "frames": 5, "params": {"then": 1}},
  "Watch": {"code": "WatcherClip", "frames": 12, "labels": {"bad": 11, "end": 12},
    "params": {"trueFrom": 5, "loopAt": 10, "stopAt": ["bad", "end"]}},
  "LastLoop": {"code": "WatcherClip", "frames": 6, "params": {"flag": "cflag", "trueFrom": 3, "loopAt": 6}},
  "GateHost": {"code": "DropTarget", "frames": 2, "layers": [
    [{"frames": 2, "class": "Gate"}]
  ]},
  "Gate": {"code": "GateClip", "frames": 6, "params": {"flag": "bflag"}},
  "LateHost": {"code": "DropTarget", "frames": 2, "layers": [
    [{"frames": 2, "instance": "gate", "class": "LateGate"}]
  ]},
  "LateGate": {"code": "GateClip", "frames": 8, "params": {"flag": "eflag", "last": 5, "stop": 6}}
}})";

struct Scene : World {
  Scene() : World(kClips, gameFactory()) {
    root().gotoAndStop(2);  // play: start values, then the clips arm themselves
  }
  StageScene& scene() { return dynamic_cast<StageScene&>(root()); }
};

TEST(Roles, TouchCounterReactsThreeTimesAndFailsOnTheFourth) {
  Scene w;
  auto* cat = dynamic_cast<TouchCounter*>(w.at("neco"));
  ASSERT_NE(cat, nullptr);
  for (int touch = 1; touch <= 3; ++touch) {
    w.tap(50, 50);
    EXPECT_EQ(cat->currentFrame(), 2) << touch;
    EXPECT_EQ(cat->flag, touch);
    w.tap(50, 50);  // during the reaction: not counted
    EXPECT_EQ(cat->flag, touch);
    w.tick(6);  // the reaction's last frame sends the cat back to frame 1, which re-arms it
    EXPECT_EQ(cat->currentFrame(), 1) << touch;
  }
  w.tap(50, 50);
  EXPECT_EQ(cat->currentFrame(), 3);
  EXPECT_EQ(cat->flag, 3);
}

TEST(Roles, WatcherFlagIsFalseBeforeItsFrameTrueFromItAndLoops) {
  Scene w;
  Clip* watch = w.at("kanshi");
  std::vector<int> truth;
  for (int i = 0; i < 12; ++i) {
    truth.push_back(w.scene().flag("miflag"));
    w.tick();
  }
  // Frames 1..9 then, from frame 10, frame 1 again.
  EXPECT_EQ(truth, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
  watch->gotoAndStop("bad");
  w.tick(3);
  EXPECT_EQ(watch->currentFrame(), 11);
}

// A loop on the clip's own last frame plays on from frame 1: frames 1..5 round and round.
TEST(Roles, WatcherLoopingOnItsLastFrameKeepsPlaying) {
  Scene w;
  Clip* ring = w.at("ring");
  std::vector<int> frames, truth;
  for (int i = 0; i < 12; ++i) {
    frames.push_back(ring->currentFrame());
    truth.push_back(w.scene().flag("cflag"));
    w.tick();
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
  EXPECT_EQ(truth, (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0}));
}

TEST(Roles, GateOpensItsFlagOnItsLastFrameOnlyAndACancelledGateNever) {
  Scene w;
  Clip* box = w.at("box");
  box->gotoAndStop(2);
  w.tick(4);
  EXPECT_FALSE(w.scene().flag("bflag"));
  w.tick(1);
  EXPECT_TRUE(w.scene().flag("bflag"));
  w.scene().set("bflag", 0);
  box->gotoAndStop(1);
  box->gotoAndStop(2);
  w.tick(3);
  box->gotoAndStop(1);  // the host leaves the frame before the end: no flag, ever
  w.tick(10);
  EXPECT_FALSE(w.scene().flag("bflag"));
}

TEST(Roles, GateActsOnItsLastFrameAndStopsOnItsStopFrame) {
  Scene w;
  w.at("lid")->gotoAndStop(2);
  Clip* gate = w.at("lid.gate");
  w.tick(3);
  EXPECT_EQ(gate->currentFrame(), 4);
  EXPECT_FALSE(w.scene().flag("eflag"));
  w.tick(1);
  EXPECT_EQ(gate->currentFrame(), 5);
  EXPECT_TRUE(w.scene().flag("eflag"));
  w.tick(1);
  EXPECT_EQ(gate->currentFrame(), 6);
  w.tick(5);  // stopped on 6: frames 7 and 8 never show
  EXPECT_EQ(gate->currentFrame(), 6);
}

// A gate that hides the pan buttons holds them hidden while it runs: a btnOn() meanwhile (the
// item window's close) shows nothing. Its end lets go; so does its host taking it away.
const char* kPanClips = R"({"clips": {
  "Root": {"layers": [
    [{"instance": "bg", "class": "Scene"}],
    [{"instance": "leftBtn", "class": "Btn"}],
    [{"instance": "rightBtn", "class": "Btn"}]
  ]},
  "Btn": {"layers": [[{"rect": [40, 40], "fill": "#ffffff"}]]},
  "Scene": {"code": "StageScene", "frames": 2, "params": {"itemFlag": ""}, "layers": [
    [{"frames": 2, "instance": "box", "class": "PanHost"}]
  ]},
  "PanHost": {"code": "DropTarget", "frames": 2, "layers": [
    [{"frames": 2, "class": "PanGate"}]
  ]},
  "PanGate": {"code": "GateClip", "frames": 6, "params": {"pan": true}}
}})";

TEST(Roles, APanGateHoldsThePanButtonsHiddenUntilItEndsOrGoes) {
  World w(kPanClips, gameFactory());
  auto* scene = dynamic_cast<StageScene*>(w.at("bg"));
  ASSERT_NE(scene, nullptr);
  scene->gotoAndStop(2);
  Clip* left = w.at("leftBtn");
  Clip* right = w.at("rightBtn");
  auto shown = [&] { return left->visible() && right->visible(); };
  auto hidden = [&] { return !left->visible() && !right->visible(); };
  Clip* box = w.at("bg.box");
  box->gotoAndStop(2);
  EXPECT_TRUE(hidden());
  w.tick(2);
  scene->btnOn();  // the item window closed during the gate
  EXPECT_TRUE(hidden());
  w.tick(3);  // the gate's last frame
  EXPECT_TRUE(shown());
  scene->btnOff();
  scene->btnOn();  // no gate runs: shown
  EXPECT_TRUE(shown());
  // A gate whose host leaves its frame mid-way holds nothing any more.
  box->gotoAndStop(1);
  box->gotoAndStop(2);
  EXPECT_TRUE(hidden());
  box->gotoAndStop(1);
  scene->btnOn();
  EXPECT_TRUE(shown());
}

// Play ends in one outcome: a failure that starts while another plays out is held back. Its
// host goes back to the frame it showed, playing or not as it was (a trap looks untouched but
// takes no more touches, a watcher keeps watching), and only the first failure's panel comes.
const char* kTwoFailures = R"({"clips": {
  "Root": {"code": "StageController", "frames": 2, "layers": [
    [{"frames": 2, "instance": "bg", "class": "Scene"}],
    [{"frames": 2, "instance": "gover", "class": "Host"}],
    [{"frames": 2, "instance": "meBtn", "class": "Plain"}]
  ]},
  "Plain": {"layers": [[{"rect": [10, 10], "fill": "#ffffff"}]]},
  "Host": {"code": "StopClip", "frames": 22},
  "Scene": {"code": "StageScene", "frames": 2, "params": {"itemFlag": "", "fields": {"springs": 0}},
    "layers": [
    [{"frames": 2, "instance": "trap", "class": "Trap", "x": 100, "y": 100}],
    [{"frames": 2, "instance": "kanshi", "class": "Watch", "x": 400, "y": 100}],
    [{"frames": 2, "instance": "fuse", "class": "Fuse", "x": 700, "y": 100}]
  ]},
  "Trap": {"code": "TrapClip", "frames": 2, "params": {"do": [{"add": "springs", "by": 1}]},
    "layers": [
    [{"frames": 1, "rect": [100, 100], "fill": "#ffffff"}],
    [{"frames": 2, "instance": "fail", "class": "Bonk"}]
  ]},
  "Bonk": {"code": "FailureClip", "frames": 5, "params": {"kind": 8},
    "layers": [[{"rect": [100, 100], "fill": "#ff0000"}]]},
  "Watch": {"code": "WatcherClip", "frames": 12, "labels": {"bad": 11, "end": 12},
    "params": {"trueFrom": 5, "loopAt": 10, "stopAt": ["bad", "end"]},
    "layers": [[{"frames": "bad", "instance": "fail", "class": "Found"}]]},
  "Found": {"code": "FailureClip", "frames": 8, "params": {"kind": 4}},
  "Fuse": {"code": "Anim", "frames": 4, "params": {"stopAt": [1]}, "layers": [
    [{"frames": 4, "instance": "fail", "class": "Burnt"}]
  ]},
  "Burnt": {"code": "FailureClip", "frames": 5, "params": {"kind": 8}}
}, "tables": {"failureKinds": {
  "4": {"members": [{"stage": 10, "last": 8}]},
  "8": {"members": [{"stage": 10, "last": 5}]}
}}})";

struct TwoFailures : World {
  TwoFailures() : World(kTwoFailures, gameFactory()) {
    root().gotoAndStop(2);
    tick();  // the scene enters its play frame
  }
};

TEST(Roles, ASecondFailureIsHeldBackAndItsHostLooksUntouched) {
  TwoFailures w;
  Clip* trap = w.at("bg.trap");
  Clip* owl = w.at("bg.kanshi");
  ASSERT_NE(trap, nullptr);
  ASSERT_NE(owl, nullptr);
  owl->gotoAndStop("bad");  // the first failure plays out
  w.tick(2);
  w.tap(150, 150);  // the trap springs: play ends, but its failure cannot take the owl's place
  EXPECT_TRUE(dynamic_cast<SceneContract*>(w.at("bg"))->ended());
  EXPECT_EQ(trap->currentFrame(), 1);
  EXPECT_EQ(w.at("bg.trap.fail"), nullptr);
  w.tap(150, 150);  // spent: the trap, back on its first frame, is not armed again
  EXPECT_EQ(trap->currentFrame(), 1);
  EXPECT_EQ(dynamic_cast<SceneContract*>(w.at("bg"))->get("springs"), 1);
  w.tick(3);
  EXPECT_EQ(w.at("gover")->currentFrame(), 5);  // the owl's kind, 8 frames after it began
  w.tick(10);
  EXPECT_EQ(w.at("gover")->currentFrame(), 5);

  // The other way round: the trap's failure first; the owl sent to "bad" meanwhile goes back
  // to the frame of its loop it showed, and keeps looping.
  TwoFailures v;
  Clip* owl2 = v.at("bg.kanshi");
  v.tick(2);
  v.tap(150, 150);
  ASSERT_NE(v.at("bg.trap.fail"), nullptr);
  const int watching = owl2->currentFrame();
  owl2->gotoAndStop("bad");
  EXPECT_EQ(owl2->currentFrame(), watching);
  EXPECT_TRUE(owl2->isPlaying());
  v.tick(4);
  EXPECT_EQ(v.at("gover")->currentFrame(), 9);  // the trap's kind
  EXPECT_NE(owl2->currentFrame(), watching);
}

// A host that plays into its failure frame by itself goes back to the frame before it and
// stops there: played on, it would come back to the failure on every tick.
TEST(Roles, AHostThatPlayedIntoAHeldBackFailureStopsBeforeIt) {
  TwoFailures w;
  Clip* fuse = w.at("bg.fuse");
  ASSERT_NE(fuse, nullptr);
  w.at("bg.kanshi")->gotoAndStop("bad");
  fuse->gotoAndPlay(2);
  w.tick(2);  // frame 4 holds the failure, held back
  EXPECT_EQ(fuse->currentFrame(), 3);
  EXPECT_FALSE(fuse->isPlaying());
  EXPECT_EQ(w.at("bg.fuse.fail"), nullptr);
  w.tick(10);
  EXPECT_EQ(fuse->currentFrame(), 3);
  EXPECT_EQ(w.at("gover")->currentFrame(), 5);  // the owl's
}

}  // namespace
}  // namespace pel::test
