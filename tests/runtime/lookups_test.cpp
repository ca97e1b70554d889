// Mistakes are loud: a needed child that is absent, a listener armed on nothing, a param that is
// no number and a launch without a service each say so, once, naming what and where.
#include "World.h"

namespace pel::test {
namespace {

class Host : public Clip {
 public:
  explicit Host(const ClipInit& init) : Clip(init) {}
  void onTouch() {}
};

ClipFactory factory() {
  ClipFactory f;
  f.add<Host>("Host");
  return f;
}

const char* kClips = R"({"clips": {
  "Root": {"layers": [[{"instance": "panel", "class": "Panel"}]]},
  "Panel": {"code": "Host", "frames": 2, "params": {"count": "x3", "half": 2.5, "ok": "7"},
    "layers": [[{"frames": 1, "instance": "btn", "class": "Leaf"}], [{"class": "Leaf"}]]},
  "Leaf": {"layers": [[{"rect": [10, 10]}]]}
}})";

TEST(Lookups, AnAbsentNeededChildIsLoggedOnceWithClassPathAndName) {
  World w(kClips, factory());
  Clip* panel = w.at("panel");
  ASSERT_NE(panel, nullptr);
  w.log.lines.clear();
  EXPECT_NE(panel->child("btn"), nullptr);
  EXPECT_EQ(panel->childIfAny("lid"), nullptr);  // absence expected: silent
  EXPECT_EQ(w.root().findIfAny("panel.lid"), nullptr);
  EXPECT_TRUE(w.log.lines.empty());
  panel->gotoAndStop(2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->child("btn"), nullptr);  // every frame, say
  EXPECT_EQ(w.root().find("panel.btn"), nullptr);
  ASSERT_EQ(w.log.lines.size(), 2u);
  EXPECT_EQ(w.log.lines[0], "clip class Panel (panel) has no child \"btn\" on frame 2");
  EXPECT_EQ(w.log.lines[1], "clip class Root (root) has nothing at \"panel.btn\" on frame 1");
  EXPECT_EQ(panel->childAt(0)->path(), "panel.(Leaf)");  // an unnamed child shows its class
}

TEST(Lookups, ArmingOnAnAbsentClipIsLoggedRemovingIsNot) {
  World w(kClips, factory());
  auto* panel = dynamic_cast<Host*>(w.at("panel"));
  ASSERT_NE(panel, nullptr);
  w.log.lines.clear();
  panel->off(panel->childIfAny("lid"), EventKind::Click, &Host::onTouch);
  EXPECT_TRUE(w.log.lines.empty());
  panel->on(panel->childIfAny("lid"), EventKind::Click, &Host::onTouch);
  EXPECT_EQ(w.log.count({"clip class Panel (panel)", "click listener on an absent clip"}), 1);
}

TEST(Lookups, AParamThatIsNoWholeNumberFallsBackAndIsLogged) {
  World w(kClips, factory());
  Clip* panel = w.at("panel");
  w.log.lines.clear();
  EXPECT_EQ(panel->intParam("ok"), 7);
  EXPECT_EQ(panel->intParam("count", 4), 4);
  EXPECT_EQ(panel->intParam("half", 1), 1);
  EXPECT_EQ(panel->intParam("absent", 9), 9);
  EXPECT_EQ(w.log.lines.size(), 2u);
  EXPECT_EQ(w.log.count({"Panel (panel)", "\"count\"", "\"x3\""}), 1);
}

TEST(Lookups, MissingServicesAreNamed) {
  Services sv;
  EXPECT_EQ(sv.missing(), "sound, saves, ads, device, browser, web view, clock, settings, log");
  RecordingLog log;
  sv.log = &log;
  EXPECT_EQ(sv.missing().find("log"), std::string::npos);
  EXPECT_EQ(sv.missing().find("share"), std::string::npos);  // made at start-up where supported
}

}  // namespace
}  // namespace pel::test
