// The ending as stage 25 hands over to it: the shell already switched off and the ending flag
// saved when the root reaches "end". The driver cannot switch the shell off, so the way back
// on is played here on the shipped content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaunchedStage.h"

namespace pel {
namespace {

class Ending : public test::LaunchedStage {
 protected:
  bool onLabel(const char* label) {
    const std::string* l = rt().root()->currentLabel();
    return l && *l == label;
  }
};

TEST_F(Ending, LastFrameSwitchesTheShellBackOnUnderTheMuteAndShowsTheMarkedTitle) {
  launch("ending");
  ASSERT_FALSE(HasFatalFailure());
  tick(40);
  ASSERT_TRUE(onLabel("home"));
  Clip* root = rt().root();
  Clip* bgmc = root->child("bgmc");
  ASSERT_NE(bgmc, nullptr);
  RecordingSound& sound = *launch_->recSound;
  SimulatedAds& ads = *launch_->ads;

  // What the end of stage 25 does: shell off, the flag saved; the player had muted the game.
  SaveRecord& so = launch_->saves->open(launch_->device->applicationId());
  so.setBool("soundd", true);
  so.flush();
  bgmc->gotoAndStop(2);
  so.setBool("endf", true);
  so.flush();
  ASSERT_FALSE(sound.musicPlaying());
  ASSERT_FALSE(ads.bannerShown());
  const int starts = sound.musicStarts();
  std::size_t cursor = sound.effects().size();

  root->gotoAndStop("end");
  tick(417);
  // Frame 418: still the ending, in silence but for its jingle.
  ASSERT_TRUE(onLabel("end"));
  EXPECT_EQ(root->child("endMc")->currentFrame(), 418);
  EXPECT_EQ(bgmc->currentFrame(), 2);
  EXPECT_FALSE(sound.musicPlaying());
  EXPECT_EQ(sound.effectsSince(cursor), std::vector<std::string>{"endSE"});

  tick();
  ASSERT_TRUE(onLabel("home"));
  EXPECT_EQ(root->child("bgmc"), bgmc);
  EXPECT_EQ(bgmc->currentFrame(), 1);
  EXPECT_TRUE(sound.musicPlaying());
  EXPECT_EQ(sound.musicStarts(), starts + 1);
  EXPECT_EQ(sound.lastStartMs(), 0);
  EXPECT_EQ(sound.volume(), 0);
  EXPECT_EQ(root->child("endMark")->currentFrame(), 2);
  EXPECT_EQ(root->child("cm")->currentFrame(), 1);
  tick(30);
  EXPECT_TRUE(ads.bannerShown());
}

}  // namespace
}  // namespace pel
