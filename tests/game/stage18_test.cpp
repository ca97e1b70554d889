// Stage 18's bench and its buttons: every start position against both kinds of button, the
// labels the bench is moved by, and the reset switch that puts everything back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaunchedStage.h"
#include "frame/SceneContract.h"
#include "services/RecordingSound.h"

namespace pel {
namespace {

// The bench's frame for each position, as the button moves leave it there.
constexpr int kFrameAt[5] = {8, 6, 4, 2, 1};

class Stage18 : public test::LaunchedStage {
 protected:
  void SetUp() override {
    open(18);
    ASSERT_FALSE(HasFatalFailure());
    bg_ = ctl_->child("bg");
    scene_ = dynamic_cast<SceneContract*>(bg_);
    ASSERT_NE(scene_, nullptr);
    bg_->setX(-1250);  // the view of the lift and its buttons
    isu_ = bg_->child("isu");
    ASSERT_NE(isu_, nullptr);
  }
  // Puts the bench at a position as the moves would, then forgets the sounds so far.
  void benchAt(int iti) {
    isu_->gotoAndStop(kFrameAt[iti]);
    ASSERT_EQ(scene_->get("iti"), iti);
    heard();
  }
  std::vector<std::string> heard() { return launch_->recSound->effectsSince(cursor_); }
  Clip* button(int n) { return bg_->child("t" + std::to_string(n)); }
  int armed(Clip* c) { return rt().registry().count(c, EventKind::TouchEnd); }

  Clip* bg_ = nullptr;
  SceneContract* scene_ = nullptr;
  Clip* isu_ = nullptr;
  std::size_t cursor_ = 0;
};

TEST_F(Stage18, EachLabelWritesThePositionItsMoveLeadsTo) {
  struct Case {
    const char* label;
    int frame, iti;
  };
  for (const Case& c : {Case{"s4d", 2, 3},
                        {"s4u", 3, 4},
                        {"s3d", 4, 2},
                        {"s3u", 5, 3},
                        {"s2d", 6, 1},
                        {"s2u", 7, 2},
                        {"s1d", 8, 0},
                        {"s1u", 9, 1}}) {
    isu_->gotoAndStop(1);
    heard();
    isu_->gotoAndStop(c.label);
    EXPECT_EQ(isu_->currentFrame(), c.frame) << c.label;
    EXPECT_EQ(scene_->get("iti"), c.iti) << c.label;
    EXPECT_EQ(heard(), std::vector<std::string>{"uinSE"}) << c.label;
  }
  isu_->gotoAndStop(1);
  EXPECT_EQ(scene_->get("iti"), 4);
  EXPECT_TRUE(heard().empty());
}

TEST_F(Stage18, ButtonsMoveTheBenchOneStepWithinZeroToFour) {
  struct Case {
    int button;  // 1 lowers, 2 raises
    int from, to;
    int frame;
  };
  const Case cases[] = {
      {1, 4, 3, 2}, {1, 3, 2, 4}, {1, 2, 1, 6}, {1, 1, 0, 8}, {1, 0, 0, 8},
      {2, 4, 4, 1}, {2, 3, 4, 3}, {2, 2, 3, 5}, {2, 1, 2, 7}, {2, 0, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("button t" + std::to_string(c.button) + " at " + std::to_string(c.from));
    Clip* b = button(c.button);
    b->gotoAndStop(1);
    ASSERT_EQ(armed(b), 1);
    benchAt(c.from);
    tapAt(b);
    EXPECT_EQ(scene_->get("iti"), c.to);
    EXPECT_EQ(isu_->currentFrame(), c.frame);
    std::vector<std::string> want{"hipSE"};
    if (c.to != c.from) want.push_back("uinSE");
    EXPECT_EQ(heard(), want);
    // Spent either way: it plays its press to frame 5 and takes no more touches.
    EXPECT_EQ(armed(b), 0);
    tick(6);
    EXPECT_EQ(b->currentFrame(), 5);
    tapAt(b);
    EXPECT_EQ(scene_->get("iti"), c.to);
    EXPECT_TRUE(heard().empty());
  }
}

TEST_F(Stage18, FiveButtonsLowerAndTwoRaise) {
  for (int n = 1; n <= 7; ++n) {
    benchAt(2);
    tapAt(button(n));
    const bool lowers = n != 2 && n != 5;
    EXPECT_EQ(scene_->get("iti"), lowers ? 1 : 3) << "t" << n;
  }
}

TEST_F(Stage18, ThePoweredSwitchPutsTheBenchAndEveryButtonBack) {
  Clip* sw = bg_->child("rsw");
  ASSERT_NE(sw, nullptr);
  for (int n = 1; n <= 4; ++n) tapAt(button(n));
  ASSERT_EQ(scene_->get("iti"), 2);
  bg_->setX(-514);  // the view of the switch
  tapAt(sw);
  ASSERT_EQ(sw->currentFrame(), 2);
  scene_->set("aflag", 1);
  heard();
  tapAt(sw);
  EXPECT_EQ(heard(), std::vector<std::string>{"switSE"});
  EXPECT_EQ(isu_->currentFrame(), 1);
  EXPECT_EQ(scene_->get("iti"), 4);
  EXPECT_EQ(bg_->child("dBox2")->currentFrame(), 3);
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(button(n)->currentFrame(), 1) << "t" << n;
    EXPECT_EQ(armed(button(n)), 1) << "t" << n;
  }
  EXPECT_EQ(armed(sw), 0);
  tick(12);
  EXPECT_EQ(sw->currentFrame(), 2);
  EXPECT_EQ(armed(sw), 1);
}

}  // namespace
}  // namespace pel
