// Stage 7's goal takes its touch on the doors' hit area, a child of the gate: the hit area must
// stay the same clip on every frame of the gate, so the end of play can take the touch off it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/SceneContract.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

class Stage7 : public ::testing::Test {
 protected:
  void SetUp() override {
    registerGame(factory_);
    std::string err;
    const std::string dir = std::string(PELMORA_SOURCE_DIR) + "/content";
    content_ = loadContent(dir, factory_, nullptr, err);
    ASSERT_TRUE(content_) << err;
    settings_ = Settings::load(dir + "/settings.json", err);
    ASSERT_TRUE(settings_) << err;
    saves_ = fs::temp_directory_path() / ("pelmora-stage7-" + std::to_string(::getpid()));
    LaunchOptions lo;
    lo.saveDir = saves_.string();
    launch_ = Launch::make(*content_, factory_, *settings_, log_, lo);
    rt().root()->gotoAndStop("st7");
    tick(40);
    ctl_ = dynamic_cast<StageController*>(rt().root()->child("game"));
    ASSERT_NE(ctl_, nullptr);
    ASSERT_EQ(ctl_->currentFrame(), 2);
    bg_ = ctl_->child("bg");
    scene_ = dynamic_cast<SceneContract*>(bg_);
    ASSERT_NE(scene_, nullptr);
    bg_->setX(-1250);  // the view of the gate
    gate_ = bg_->child("dBox");
    ASSERT_NE(gate_, nullptr);
    doors_ = gate_->child("hMc");
    ASSERT_NE(doors_, nullptr);
  }
  void TearDown() override {
    launch_.reset();
    std::error_code ec;
    fs::remove_all(saves_, ec);
  }
  Runtime& rt() { return *launch_->rt; }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) rt().tick();
  }
  void tapDoors() {
    Rect b = doors_->bounds();
    rt().postInput({RawInput::Type::Down, 0, b.centerX(), b.centerY()});
    tick();
    rt().postInput({RawInput::Type::Up, 0, b.centerX(), b.centerY()});
    tick();
  }
  int goalTouches() { return rt().registry().count(doors_, EventKind::TouchEnd); }

  ClipFactory factory_;
  RecordingLog log_;
  std::optional<Content> content_;
  std::optional<Settings> settings_;
  fs::path saves_;
  std::unique_ptr<Launch> launch_;
  StageController* ctl_ = nullptr;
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
