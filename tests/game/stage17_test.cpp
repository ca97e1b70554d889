// Stage 17's door during the tree's fall: the pan buttons are hidden then, so no player reaches
// the door's view; a touch that does reach it must still wait for the end of the fall.
#include <gtest/gtest.h>

#include "LaunchedStage.h"
#include "frame/SceneContract.h"

namespace pel {
namespace {

class Stage17 : public test::LaunchedStage {
 protected:
  void SetUp() override {
    open(17);
    ASSERT_FALSE(HasFatalFailure());
    bg_ = ctl_->child("bg");
    scene_ = dynamic_cast<SceneContract*>(bg_);
    ASSERT_NE(scene_, nullptr);
    door_ = bg_->child("dBox");
    soil_ = bg_->child("sen");
    ASSERT_NE(door_, nullptr);
    ASSERT_NE(soil_, nullptr);
  }
  Clip* bg_ = nullptr;
  SceneContract* scene_ = nullptr;
  Clip* door_ = nullptr;
  Clip* soil_ = nullptr;
};

TEST_F(Stage17, TheDoorWaitsForTheEndOfTheFall) {
  scene_->set("aflag", 1);
  soil_->gotoAndStop(4);  // the bean planted: the fall's frame 1
  bg_->setX(-1250);       // the door's view, which the hidden pan buttons do not reach
  Clip* fall = soil_->child("gate");
  ASSERT_NE(fall, nullptr);
  // Touches whose end comes on the fall's frames 3, 22 and 44, its last before the goal opens.
  for (int ends : {3, 22, 44}) {
    while (fall->currentFrame() < ends - 2) tick();
    tapAt(door_);
    EXPECT_EQ(fall->currentFrame(), ends);
    EXPECT_EQ(door_->currentFrame(), 1) << "a touch ending on the fall's frame " << ends;
    EXPECT_FALSE(scene_->ended());
  }
  tick();
  ASSERT_TRUE(scene_->flag("bflag"));
  tapAt(door_);
  EXPECT_EQ(door_->currentFrame(), 2);
  EXPECT_TRUE(scene_->ended());
}

}  // namespace
}  // namespace pel
