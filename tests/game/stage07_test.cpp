// Stage 7's goal takes its touch on the doors' hit area, a child of the gate: the hit area must
// stay the same clip on every frame of the gate, so the end of play can take the touch off it.
#include <gtest/gtest.h>

#include "LaunchedStage.h"
#include "frame/SceneContract.h"

namespace pel {
namespace {

class Stage7 : public test::LaunchedStage {
 protected:
  void SetUp() override {
    open(7);
    ASSERT_FALSE(HasFatalFailure());
    bg_ = ctl_->child("bg");
    scene_ = dynamic_cast<SceneContract*>(bg_);
    ASSERT_NE(scene_, nullptr);
    bg_->setX(-1250);  // the view of the gate
    gate_ = bg_->child("dBox");
    ASSERT_NE(gate_, nullptr);
    doors_ = gate_->child("hMc");
    ASSERT_NE(doors_, nullptr);
  }
  void tapDoors() { tapAt(doors_); }
  int goalTouches() { return rt().registry().count(doors_, EventKind::TouchEnd); }

  Clip* bg_ = nullptr;
  SceneContract* scene_ = nullptr;
  Clip* gate_ = nullptr;
  Clip* doors_ = nullptr;
};

TEST_F(Stage7, TheDoorsAreOneClipOnEveryFrameOfTheGate) {
  for (int frame : {3, 4, 2, 1, 4, 2}) {
    gate_->gotoAndStop(frame);
    EXPECT_EQ(gate_->child("hMc"), doors_) << "gate frame " << frame;
  }
}

TEST_F(Stage7, TheEndOfPlayTakesTheGoalTouchOffTheDoors) {
  EXPECT_EQ(goalTouches(), 1);
  tapDoors();  // refused: the touch stays armed
  ASSERT_EQ(gate_->currentFrame(), 3);
  EXPECT_EQ(goalTouches(), 1);
  // The scroll placed, then the smoke's 38 frames.
  scene_->set("aflag", 1);
  gate_->gotoAndStop(4);
  tapDoors();  // while the smoke plays: nothing
  EXPECT_EQ(gate_->currentFrame(), 4);
  EXPECT_EQ(goalTouches(), 1);
  tick(40);
  ASSERT_TRUE(scene_->flag("bflag"));
  tapDoors();
  ASSERT_EQ(gate_->currentFrame(), 2);
  EXPECT_TRUE(scene_->ended());
  EXPECT_EQ(gate_->child("hMc"), doors_);
  EXPECT_EQ(goalTouches(), 0);
  gate_->gotoAndStop(1);
  tapDoors();  // disarmed: the gate is not opened again
  EXPECT_EQ(gate_->currentFrame(), 1);
}

}  // namespace
}  // namespace pel
