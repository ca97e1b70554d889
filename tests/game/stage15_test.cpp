// Stage 15's trade clips give their item when their animation ends, whatever happened
// meanwhile: once the cat has ended play, a gift that comes later must leave the fail panel
// alone. The ghost's thanks set the goal's flag on the frame that also takes the ghost away.
#include <gtest/gtest.h>

#include "LaunchedStage.h"
#include "frame/SceneContract.h"

namespace pel {
namespace {

class Stage15 : public test::LaunchedStage {
 protected:
  void SetUp() override {
    open(15);
    ASSERT_FALSE(HasFatalFailure());
    bg_ = ctl_->child("bg");
    scene_ = dynamic_cast<SceneContract*>(bg_);
    ASSERT_NE(scene_, nullptr);
  }
  Clip* bg_ = nullptr;
  SceneContract* scene_ = nullptr;
};

TEST_F(Stage15, AGiftAfterTheCatEndedPlayLeavesTheFailPanelShown) {
  Clip* girl = bg_->child("youj");
  Clip* cat = bg_->child("dBox2");
  ASSERT_NE(girl, nullptr);
  ASSERT_NE(cat, nullptr);
  girl->gotoAndStop(2);  // her acorn comes 39 frames from now
  tick(5);
  ASSERT_FALSE(scene_->flag("aflag"));
  tapAt(cat);
  ASSERT_EQ(cat->currentFrame(), 4);
  ASSERT_TRUE(scene_->ended());
  tick(40);  // the gift's frame has passed, and the cat's 30 frames
  EXPECT_EQ(girl->currentFrame(), 3);
  EXPECT_TRUE(ctl_->itemMcList.empty());
  EXPECT_EQ(ctl_->child("itWin")->currentFrame(), 1);
  Clip* host = ctl_->child("gover");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->currentFrame(), 6);
  tick(60);
  EXPECT_EQ(host->currentFrame(), 6);
  EXPECT_TRUE(host->visible());
}

TEST_F(Stage15, TheGhostArmsTheDoorOnTheFrameItLeaves) {
  Clip* ghost = bg_->child("rei");
  ASSERT_NE(ghost, nullptr);
  ghost->gotoAndStop(2);
  tick(105);
  EXPECT_EQ(ghost->currentFrame(), 2);
  EXPECT_FALSE(scene_->flag("cflag"));
  tick();
  EXPECT_EQ(ghost->currentFrame(), 3);
  EXPECT_TRUE(scene_->flag("cflag"));
  for (const char* k : {"k1", "k2", "k3"}) EXPECT_EQ(bg_->child(k)->currentFrame(), 3) << k;
}

}  // namespace
}  // namespace pel
