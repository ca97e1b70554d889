// Listeners, bubbling, pointer events, hit testing, drags and removal.
#include <string>
#include <vector>

#include "World.h"

namespace pel::test {
namespace {

std::vector<std::string> heard;

class Ear : public Clip {
 public:
  explicit Ear(const ClipInit& init) : Clip(init) {}
  void log(const Event& ev) {
    heard.push_back(name() + "<" + (ev.target ? ev.target->name() : "?") + ">");
  }
  // Arms a second listener while the first runs: it must not hear this same event.
  void arming(const Event& ev) {
    log(ev);
    on(this, ev.kind, &Ear::late);
  }
  void late(const Event& ev) { heard.push_back(name() + ":late<" + ev.target->name() + ">"); }
  // Removes its sibling's registration and then the sibling itself during a dispatch.
  void removing(const Event& ev) {
    log(ev);
    if (Clip* b = parent()->child("b")) parent()->removeChild(b);
  }
  void frameCount() { ++frames; }
  int frames = 0;
};

ClipFactory factory() {
  ClipFactory f;
  f.add<Ear>("Ear");
  return f;
}

// Root holds a panel at (0,0) 100×100 with a button child at (10,10) 20×20, and a second
// panel b at (200,0); `ghost` is invisible, `faint` at alpha 0 and `shell` touch-transparent.
const char* kClips = R"({"clips": {
  "Root": {"code": "Ear", "layers": [
    [{"instance": "a", "class": "Panel"}],
    [{"instance": "b", "class": "Panel", "x": 200}],
    [{"instance": "ghost", "class": "Box", "x": 200, "visible": false}],
    [{"instance": "faint", "class": "Box", "x": 400, "alpha": 0}],
    [{"instance": "shell", "class": "Box", "touchable": false}]
  ]},
  "Panel": {"code": "Ear", "layers": [
    [{"rect": [100, 100], "fill": "#ffffff"}],
    [{"instance": "btn", "class": "Box", "x": 10, "y": 10, "scale": 0.2}]
  ]},
  "Box": {"code": "Ear", "layers": [[{"rect": [100, 100]}]]}
}})";

Ear* ear(World& w, const char* path) {
  return dynamic_cast<Ear*>(w.at(path));
}

TEST(Input, TouchesBubbleToEveryAncestorAndTheStage) {
  heard.clear();
  World w(kClips, factory());
  ear(w, "a")->on(w.at("a"), EventKind::TouchEnd, &Ear::log);
  ear(w, "a")->on(w.at("a.btn"), EventKind::TouchEnd, &Ear::log);
  ear(w, "a")->on(&w.rt().stage(), EventKind::TouchEnd, &Ear::log);
  w.tap(15, 15);
  EXPECT_EQ(heard, (std::vector<std::string>{"a<btn>", "a<btn>", "a<btn>"}));
  heard.clear();
  w.tap(600, 600);  // over nothing: the stage is the target
  EXPECT_EQ(heard, (std::vector<std::string>{"a<stage>"}));
}

TEST(Input, HitTestingFollowsVisibilityNotAlpha) {
  World w(kClips, factory());
  EXPECT_EQ(w.rt().touchTargetAt(15, 15), w.at("a.btn"));
  EXPECT_EQ(w.rt().touchTargetAt(50, 50), w.at("a"));       // the shell above it takes nothing
  EXPECT_EQ(w.rt().touchTargetAt(250, 50), w.at("b"));      // the invisible ghost takes nothing
  EXPECT_EQ(w.rt().touchTargetAt(450, 50), w.at("faint"));  // alpha 0 is still hit
  w.at("a")->setVisible(false);
  EXPECT_EQ(w.rt().touchTargetAt(15, 15), &w.rt().stage());
}

TEST(Input, ListenersAreFixedWhenADispatchStarts) {
  heard.clear();
  World w(kClips, factory());
  Ear* a = ear(w, "a");
  a->on(a, EventKind::TouchEnd, &Ear::arming);
  a->on(a, EventKind::TouchEnd, &Ear::arming);  // the same registration adds nothing
  w.tap(50, 50);
  EXPECT_EQ(heard, (std::vector<std::string>{"a<a>"}));
  heard.clear();
  w.tap(50, 50);  // now the late one hears
  EXPECT_EQ(heard, (std::vector<std::string>{"a<a>", "a:late<a>"}));
  a->off(a, EventKind::TouchEnd, &Ear::late);
  a->off(a, EventKind::TouchEnd, &Ear::late);                // removing an absent one does nothing
  a->off(w.at("nothing"), EventKind::TouchEnd, &Ear::late);  // nor does a null target
}

TEST(Input, RemovedClipLosesAllItsRegistrationsAtOnce) {
  heard.clear();
  World w(kClips, factory());
  Ear* a = ear(w, "a");
  Ear* b = ear(w, "b");
  // Both hear touches on the stage; a removes b before b's turn in the same dispatch.
  a->on(&w.rt().stage(), EventKind::TouchEnd, &Ear::removing);
  b->on(&w.rt().stage(), EventKind::TouchEnd, &Ear::log);
  b->on(&w.rt().frameTick(), EventKind::EnterFrame, &Ear::frameCount);
  w.tap(600, 600);
  EXPECT_EQ(heard, (std::vector<std::string>{"a<stage>"}));
  // b itself was freed at the end of that tick.
  EXPECT_EQ(w.rt().registry().count(&w.rt().frameTick(), EventKind::EnterFrame), 0);
  EXPECT_EQ(w.at("b"), nullptr);
}

TEST(Input, ClickNeedsPressAndReleaseOnTheSameClipRollOutWhenLeaving) {
  heard.clear();
  World w(kClips, factory());
  Ear* btn = ear(w, "a.btn");
  btn->on(btn, EventKind::Click, &Ear::log);
  btn->on(btn, EventKind::RollOut, &Ear::log);
  w.down(0, 15, 15);
  w.up(0, 50, 50);  // released elsewhere: no click, and the pointer left the button
  w.tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>"}));
  heard.clear();
  w.tap(15, 15);
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>"}));
  heard.clear();
  w.tap(15, 15);  // the pointer stays on the button after lifting: no roll-out
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>"}));
}

TEST(Input, InputModeSelectsTouchesOrSwipes) {
  heard.clear();
  World w(kClips, factory());
  Ear* a = ear(w, "a");
  a->on(&w.rt().stage(), EventKind::TouchEnd, &Ear::log);
  a->on(&w.rt().stage(), EventKind::Swipe, &Ear::log);
  a->on(&w.rt().stage(), EventKind::Click, &Ear::log);
  w.rt().setInputMode(InputMode::Gesture);
  w.down(0, 300, 500);
  w.move(0, 200, 505);
  w.up(0, 150, 505);
  w.tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"a<stage>", "a<stage>"}));  // click, swipe
  w.rt().setInputMode(InputMode::TouchPoint);
  heard.clear();
  w.tap(600, 600);
  EXPECT_EQ(heard, (std::vector<std::string>{"a<stage>", "a<stage>"}));  // touch end, click
}

TEST(Input, DragFollowsItsTouchPointWithTheOffsetOfTheGrab) {
  World w(kClips, factory());
  Clip* a = w.at("a");
  Clip* b = w.at("b");
  w.down(1, 50, 50);
  w.down(2, 250, 50);
  w.tick();
  a->startTouchDrag(1);
  b->startTouchDrag(2);
  w.move(1, 70, 90);
  w.move(2, 240, 60);
  w.tick();
  EXPECT_EQ(a->x(), 20);
  EXPECT_EQ(a->y(), 40);
  EXPECT_EQ(b->x(), 190);
  EXPECT_EQ(b->y(), 10);
  w.up(1, 70, 90);
  w.move(1, 0, 0);
  w.tick();
  EXPECT_EQ(a->x(), 20);  // the drag ended with its touch
}

TEST(Input, BoundsComposeAncestorsAndOverlapNeedsArea) {
  World w(kClips, factory());
  Rect r = w.at("b.btn")->bounds();
  EXPECT_EQ(r.x, 210);
  EXPECT_EQ(r.y, 10);
  EXPECT_EQ(r.w, 20);
  EXPECT_TRUE(w.at("a")->hitTestObject(*w.at("a.btn")));
  EXPECT_FALSE(Rect::of(0, 0, 10, 10).overlaps(Rect::of(10, 0, 10, 10)));  // edge only
  EXPECT_TRUE(w.at("faint")->bounds().overlaps(Rect::of(450, 50, 1, 1)));  // alpha 0 counts
}

}  // namespace
}  // namespace pel::test
