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

// The primary point is the first finger down while no other is. A finger that lands beside
// it stays secondary, also after the primary one lifts, until every finger is up: it fires no
// press, click or roll-out, while its touch begin and end are heard as ever.
TEST(Input, OnlyAFingerDownAloneBecomesPrimary) {
  heard.clear();
  World w(kClips, factory());
  Ear* btn = ear(w, "a.btn");
  for (EventKind k : {EventKind::Press, EventKind::Click, EventKind::RollOut, EventKind::TouchEnd})
    btn->on(btn, k, &Ear::log);
  w.down(1, 600, 600);  // primary, over nothing
  w.down(2, 600, 600);
  w.up(1, 600, 600);
  w.down(3, 15, 15);  // lands while finger 2 is still down
  w.move(3, 16, 16);
  w.up(3, 15, 15);
  w.down(4, 15, 15);
  w.move(4, 50, 50);  // leaves the button
  w.up(4, 50, 50);
  w.tick();
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>"}));  // finger 3's touch end only
  heard.clear();
  w.up(2, 600, 600);  // now no finger is down
  w.tap(15, 15);
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>", "btn<btn>", "btn<btn>"}));
}

// A platform sheet over the whole screen that a press on the stage opens; it keeps the pointer
// events it is offered.
class Sheet : public Overlay {
 public:
  void draw(Canvas&) override {}
  bool pointer(Phase phase, double, double) override {
    if (!showing) return false;
    seen.push_back(phase == Phase::Down ? "down" : phase == Phase::Up ? "up" : "move");
    return true;
  }
  bool showing = false;
  std::vector<std::string> seen;
};
Sheet* openedSheet = nullptr;

class Opener : public Ear {
 public:
  using Ear::Ear;
  void open(const Event& ev) {
    log(ev);
    openedSheet->showing = true;
  }
};

// A touch belongs to what took its down: the rest of a touch whose press opened a sheet goes
// to the stage (the button gets its release and touch end), never to the sheet, which takes
// only touches that begin while it shows.
TEST(Input, ASheetOpenedByAPressIgnoresTheRestOfThatTouch) {
  heard.clear();
  ClipFactory f = factory();
  f.add<Opener>("Opener");
  World w(R"({"clips": {
    "Root": {"layers": [[{"instance": "btn", "class": "Btn"}]]},
    "Btn": {"code": "Opener", "layers": [[{"rect": [100, 100], "fill": "#ffffff"}]]}
  }})",
          std::move(f));
  Sheet sheet;
  openedSheet = &sheet;
  w.services_.overlays.push_back(&sheet);
  auto* btn = dynamic_cast<Opener*>(w.at("btn"));
  btn->on(btn, EventKind::Press, &Opener::open);
  for (EventKind k : {EventKind::Release, EventKind::TouchEnd}) btn->on(btn, k, &Ear::log);
  w.down(0, 50, 50);
  w.tick();
  EXPECT_TRUE(sheet.showing);
  w.move(0, 55, 55);
  w.up(0, 55, 55);
  w.tick();
  EXPECT_TRUE(sheet.seen.empty());
  EXPECT_EQ(heard, (std::vector<std::string>{"btn<btn>", "btn<btn>", "btn<btn>"}));
  heard.clear();
  w.tap(50, 50);  // the next touch is the sheet's
  EXPECT_EQ(sheet.seen, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(heard.empty());
  w.services_.overlays.clear();
}

// Ellipses and rounded rectangles take a touch only where they are drawn: inside the outline,
// on the line alone for a shape with a line and no fill, and inside the outline for an
// invisible hit area. Bounds and overlaps stay boxes.
TEST(Input, ShapesTakeTouchesWhereTheyAreDrawn) {
  World w(R"({"clips": {
    "Root": {"layers": [
      [{"instance": "disc", "class": "Disc"}],
      [{"instance": "card", "class": "Card", "x": 200}],
      [{"instance": "ring", "class": "Ring", "x": 400}],
      [{"instance": "pad", "class": "Pad", "y": 200}],
      [{"instance": "box", "class": "Box", "x": 200, "y": 200}],
      [{"instance": "corner", "class": "Disc", "x": 95, "y": 95}]
    ]},
    "Disc": {"layers": [[{"ellipse": [100, 100], "fill": "#ff0000"}]]},
    "Card": {"layers": [[{"rect": [100, 100], "radius": 20, "fill": "#ff0000"}]]},
    "Ring": {"layers": [[{"ellipse": [100, 100], "stroke": "#ff0000", "line": 10}]]},
    "Pad": {"layers": [[{"ellipse": [100, 60], "x": 10, "y": 10}]]},
    "Box": {"layers": [[{"rect": [100, 100], "fill": "#ff0000"}]]}
  }})");
  struct Case {
    double x, y;
    const char* expected;  // the instance hit, or "" for none
  };
  const Case cases[] = {
      {50, 50, "disc"},  {5, 5, ""},        {95, 50, "disc"},  {90, 90, ""},  {250, 50, "card"},
      {202, 2, ""},      {210, 10, "card"}, {298, 50, "card"}, {450, 50, ""}, {450, 3, "ring"},
      {403, 50, "ring"}, {405, 5, ""},      {60, 240, "pad"},  {12, 212, ""}, {108, 240, "pad"},
      {105, 265, ""},    {201, 201, "box"}, {299, 299, "box"},
  };
  for (const Case& c : cases) {
    Clip* hit = w.rt().touchTargetAt(c.x, c.y);
    std::string name = hit == &w.rt().stage() ? "" : hit->name();
    EXPECT_EQ(name, c.expected) << c.x << "," << c.y;
  }
  Rect r = w.at("disc")->bounds();
  EXPECT_EQ(r.w, 100);
  EXPECT_EQ(r.h, 100);
  EXPECT_TRUE(w.at("corner")->hitTestObject(*w.at("disc")));  // the boxes overlap, not the discs
}

}  // namespace
}  // namespace pel::test
