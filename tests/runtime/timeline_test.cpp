// Frames, gotos, the order of creation and scripts, child identity and the tick.
#include <string>
#include <vector>

#include "World.h"

namespace pel::test {
namespace {

std::vector<std::string> journal;

// Writes "<name>:<frame>" for every frame script it runs; frame 1 may stop it.
class Probe : public Clip {
 public:
  explicit Probe(const ClipInit& init) : Clip(init) {
    for (int f = 1; f <= totalFrames(); ++f) setNote(f);
  }
  void note() {
    journal.push_back(name() + ":" + std::to_string(currentFrame()));
    if (intParam("stopAt") == currentFrame()) stop();
  }
  int seen = 0;

 private:
  void setNote(int f) { script(f, &Probe::note); }
};

// On frame 2 sends its just-created child `slot` to frame 3 (the order a scene relies on).
class Mover : public Probe {
 public:
  explicit Mover(const ClipInit& init) : Probe(init) { script(2, &Mover::frame2); }
  void frame2() {
    journal.push_back(name() + ":2");
    stop();
    if (Clip* s = child("slot")) s->gotoAndStop(3);
  }
};

// On its first frame sends the root to its frame 3 and notes when that goto has returned.
class Jumper : public Probe {
 public:
  explicit Jumper(const ClipInit& init) : Probe(init) { script(1, &Jumper::frame1); }
  void frame1() {
    journal.push_back(name() + ":1");
    root()->gotoAndStop(3);
    journal.push_back(name() + ":back");
  }
};

// Every frame script after its first sends its partner (a sibling named by the param) to its
// other frame.
class Ping : public Clip {
 public:
  explicit Ping(const ClipInit& init) : Clip(init) {
    script(1, &Ping::bounce);
    script(2, &Ping::bounce);
  }
  void bounce() {
    stop();
    if (++bounces == 1) return;
    if (Clip* p = parent()->childIfAny(strParam("partner")))
      p->gotoAndStop(p->currentFrame() == 1 ? 2 : 1);
  }
  int bounces = 0;
};

// Asks on its first frame for its leave operation when taken away ("withdraw": asks and then
// withdraws, as a clip that has left by its own way out); the leave writes "<name>:gone".
class Leaver : public Probe {
 public:
  explicit Leaver(const ClipInit& init) : Probe(init) { script(1, &Leaver::frame1); }
  void frame1() {
    note();
    leaveWhenTakenAway();
    if (boolParam("withdraw")) leaveWhenTakenAway(false);
  }

 protected:
  void takenAway() override { journal.push_back(name() + ":gone"); }
};

ClipFactory factory() {
  ClipFactory f;
  f.add<Probe>("Probe");
  f.add<Leaver>("Leaver");
  f.add<Mover>("Mover");
  f.add<Jumper>("Jumper");
  f.add<Ping>("Ping");
  return f;
}

const char* kClips = R"({"clips": {
  "Root": {"code": "Probe", "frames": 3, "params": {"stopAt": 1},
    "labels": {"a": 1, "b": 2, "c": 3},
    "layers": [
      [{"frames": [1, 2], "instance": "keep", "class": "Leaf"}],
      [{"frames": 2, "instance": "scene", "class": "Scene"}],
      [{"frames": 3, "instance": "loop", "class": "Loop"}]
    ]},
  "Leaf": {"code": "Probe", "frames": 4, "params": {"stopAt": 1},
    "layers": [[{"rect": [10, 10]}]]},
  "Scene": {"code": "Mover", "frames": 2,
    "layers": [
      [{"frames": 2, "instance": "slot", "class": "Slot"}],
      [{"frames": 2, "instance": "other", "class": "Leaf"}]
    ]},
  "Slot": {"code": "Probe", "frames": 3, "params": {"stopAt": 1},
    "layers": [[{"frames": 1, "instance": "inner", "class": "Leaf"}]]},
  "Loop": {"code": "Probe", "frames": 3}
}})";

TEST(Timeline, GotoIsSynchronousAndRunsScriptsInnermostFirst) {
  journal.clear();
  World w(kClips, factory());
  EXPECT_EQ(journal, (std::vector<std::string>{"keep:1", "root:1"}));
  journal.clear();
  w.root().gotoAndStop("b");
  // The scene is created at frame 1 (its frame-2 children not yet), plays on.
  ASSERT_NE(w.at("scene"), nullptr);
  EXPECT_EQ(w.at("scene.slot"), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"scene:1", "root:2"}));
  journal.clear();
  w.tick();  // the scene enters frame 2: slot and other exist before any script runs
  EXPECT_EQ(journal,
            (std::vector<std::string>{"inner:1", "slot:1", "other:1", "scene:2", "slot:3"}));
  EXPECT_EQ(w.at("scene.slot")->currentFrame(), 3);
  EXPECT_EQ(w.at("scene.slot.inner"), nullptr);  // frame 3 of the slot does not hold it
}

TEST(Timeline, SameFrameGotoRunsNothingAndSpansKeepInstances) {
  journal.clear();
  World w(kClips, factory());
  Clip* keep = w.at("keep");
  keep->setX(42);
  keep->gotoAndStop(3);
  journal.clear();
  keep->gotoAndPlay(3);  // same frame: only playing
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(keep->isPlaying());
  keep->stop();
  w.root().gotoAndStop(2);  // `keep` spans frames 1-2: same instance, same state
  EXPECT_EQ(w.at("keep"), keep);
  EXPECT_EQ(keep->x(), 42);
  EXPECT_EQ(keep->currentFrame(), 3);
  w.root().gotoAndStop(3);
  EXPECT_EQ(w.at("keep"), nullptr);
  w.root().gotoAndStop(1);  // entering again gives a new instance
  ASSERT_NE(w.at("keep"), nullptr);
  EXPECT_EQ(w.at("keep")->x(), 0);
  EXPECT_EQ(w.at("keep")->currentFrame(), 1);
}

TEST(Timeline, PlayingClipsAdvanceOncePerTickAndWrap) {
  journal.clear();
  World w(kClips, factory());
  w.root().gotoAndStop(3);
  Clip* loop = w.at("loop");
  EXPECT_EQ(loop->currentFrame(), 1);
  w.tick();  // created outside a tick: advances in the next one
  EXPECT_EQ(loop->currentFrame(), 2);
  w.tick(2);
  EXPECT_EQ(loop->currentFrame(), 1);  // wrapped, and frame 1's script ran again
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "loop:1"), 2);
  loop->nextFrame();
  EXPECT_EQ(loop->currentFrame(), 2);
  EXPECT_FALSE(loop->isPlaying());
  loop->gotoAndStop(3);
  loop->nextFrame();  // no change on the last frame
  EXPECT_EQ(loop->currentFrame(), 3);
}

// A clip remembers the frame it showed before its last frame change, whether it played there
// and whether it moved by playing on, so that the change can be undone as it was (a failure
// held back).
TEST(Timeline, PreviousFrameAndPlayStateFollowEveryChange) {
  journal.clear();
  World w(kClips, factory());
  w.root().gotoAndStop(3);
  Clip* loop = w.at("loop");
  EXPECT_EQ(loop->previousFrame(), 0);  // not moved since it was made
  w.tick();                             // advanced while playing
  EXPECT_EQ(loop->previousFrame(), 1);
  EXPECT_TRUE(loop->playedBefore());
  EXPECT_TRUE(loop->playedHere());
  loop->gotoAndStop(3);
  EXPECT_EQ(loop->previousFrame(), 2);
  EXPECT_TRUE(loop->playedBefore());
  EXPECT_FALSE(loop->playedHere());
  loop->gotoAndPlay(1);
  EXPECT_EQ(loop->previousFrame(), 3);
  EXPECT_FALSE(loop->playedBefore());
  loop->gotoAndStop(1);  // the same frame: no change to remember
  EXPECT_EQ(loop->previousFrame(), 3);
}

TEST(Timeline, ClipCreatedOrMovedDuringATickDoesNotAdvanceInIt) {
  journal.clear();
  World w(kClips, factory());
  w.rt().postCall([&] { w.root().gotoAndStop(3); });
  w.tick();  // created during phase (a) of this tick
  EXPECT_EQ(w.at("loop")->currentFrame(), 1);
  w.rt().postCall([&] { w.at("loop")->gotoAndPlay(3); });
  w.tick();  // moved by a goto in this tick: stays on 3 until the next
  EXPECT_EQ(w.at("loop")->currentFrame(), 3);
  w.tick();
  EXPECT_EQ(w.at("loop")->currentFrame(), 1);
}

TEST(Timeline, CodeCreatedChildrenStayAboveAndSurviveFrameChanges) {
  journal.clear();
  World w(kClips, factory());
  Clip* item = w.root().addChild(w.rt().create("Leaf", "item"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(journal.back(), "item:1");  // its first-frame script ran when it was added
  w.root().gotoAndStop(2);
  w.tick();
  EXPECT_EQ(w.at("item"), item);
  EXPECT_EQ(w.root().childAt(w.root().childCount() - 1), item);  // still on top
  w.root().removeChild(item);
  EXPECT_TRUE(item->isRemoved());
  EXPECT_EQ(w.at("item"), nullptr);
  item->gotoAndStop(3);  // harmless on a removed clip
  EXPECT_EQ(item->currentFrame(), 1);
}

// A clip that asked for it runs its leave operation once when it is taken away, by a frame
// change of its parent or by removeChild: after the whole move, before the call returns.
TEST(Timeline, TakenAwayRunsTheLeaveOfClipsThatAskedOnceAfterTheMove) {
  journal.clear();
  World w(R"({"clips": {
    "Root": {"code": "Probe", "frames": 3, "params": {"stopAt": 1}, "layers": [
      [{"frames": [1, 2], "instance": "a", "class": "Leave"}],
      [{"frames": 1, "instance": "b", "class": "Leave", "params": {"withdraw": true}}],
      [{"frames": 3, "instance": "n", "class": "Leaf"}]
    ]},
    "Leave": {"code": "Leaver", "params": {"stopAt": 1}},
    "Leaf": {"code": "Probe", "params": {"stopAt": 1}}
  }})",
          factory());
  journal.clear();
  w.root().gotoAndStop(2);  // b withdrew its request
  EXPECT_EQ(journal, (std::vector<std::string>{"root:2"}));
  journal.clear();
  w.root().gotoAndStop(3);
  EXPECT_EQ(journal, (std::vector<std::string>{"n:1", "root:3", "a:gone"}));
  journal.clear();
  w.tick(2);
  EXPECT_TRUE(journal.empty());
  Clip* item = w.root().addChild(w.rt().create("Leave", "item"));
  journal.clear();
  w.root().removeChild(item);
  EXPECT_EQ(journal, (std::vector<std::string>{"item:gone"}));
  journal.clear();
  w.root().gotoAndStop(1);  // a new `a`, asking afresh; no clip leaves twice
  w.root().gotoAndStop(3);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:gone"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "item:gone"), 0);
}

// A goto made from a first-frame script finishes the new frame's entry before it returns:
// the children that the interrupted entry created run their first-frame scripts first (a
// kept child and its own child), then the root's script for the frame it was sent to.
TEST(Timeline, GotoFromAFirstFrameScriptFinishesItsFrameEntry) {
  journal.clear();
  World w(R"({"clips": {
    "Root": {"code": "Probe", "frames": 3, "params": {"stopAt": 1}, "layers": [
      [{"frames": 2, "instance": "a", "class": "Jump"}],
      [{"frames": [2, 3], "instance": "k", "class": "Kept"}]
    ]},
    "Jump": {"code": "Jumper"},
    "Kept": {"code": "Probe", "params": {"stopAt": 1}, "layers": [
      [{"instance": "g", "class": "Leaf"}]
    ]},
    "Leaf": {"code": "Probe"}
  }})",
          factory());
  journal.clear();
  w.root().gotoAndStop(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "g:1", "k:1", "root:3", "a:back"}));
  EXPECT_EQ(w.root().currentFrame(), 3);
  EXPECT_EQ(w.at("a"), nullptr);
  journal.clear();
  w.tick();  // nothing left over for later
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "k:1"), 0);
}

// Two clips that keep sending each other to their other frame stop at a fixed depth with one
// error naming both and their frames; the game goes on.
TEST(Timeline, RunawayGotosStopWithOneErrorAndPlayGoesOn) {
  World w(R"({"clips": {
    "Root": {"code": "Probe", "frames": 2, "params": {"stopAt": 1}, "layers": [
      [{"instance": "ping", "class": "Ball", "params": {"partner": "pong"}}],
      [{"instance": "pong", "class": "Ball", "params": {"partner": "ping"}}]
    ]},
    "Ball": {"code": "Ping", "frames": 2}
  }})",
          factory());
  auto* ping = dynamic_cast<Ping*>(w.at("ping"));
  ASSERT_NE(ping, nullptr);
  w.log.lines.clear();
  ping->gotoAndStop(2);
  ASSERT_EQ(w.log.lines.size(), 1u);
  EXPECT_EQ(
      w.log.count({"more than 64 deep", "ping (Ball) frames 1, 2", "pong (Ball) frames 1, 2"}), 1)
      << w.log.lines[0];
  w.tick();
  w.root().gotoAndStop(2);  // the depth is back to nothing: moves work again
  EXPECT_EQ(w.root().currentFrame(), 2);
}

// A goto to a label the clip does not have is logged and leaves the clip where it is; a script
// on such a label is set nowhere.
TEST(Timeline, UnknownLabelLeavesTheClipWhereItIs) {
  journal.clear();
  World w(kClips, factory());
  w.root().gotoAndStop("c");
  journal.clear();
  w.root().gotoAndPlay("nowhere");
  EXPECT_EQ(w.root().currentFrame(), 3);
  EXPECT_FALSE(w.root().isPlaying());
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(w.log.count({"Root", "(root)", "\"nowhere\"", "stays on frame 3"}), 1);
}

}  // namespace
}  // namespace pel::test
