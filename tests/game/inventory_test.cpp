// The inventory bar of a real stage: layout, removal of one item, and what a retry clears.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/HeldItem.h"
#include "frame/StageController.h"
#include "items/DraggableItem.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

class Stage3 : public ::testing::Test {
 protected:
  void SetUp() override {
    registerGame(factory_);
    std::string err;
    const std::string dir = std::string(PELMORA_SOURCE_DIR) + "/content";
    content_ = loadContent(dir, factory_, nullptr, err);
    ASSERT_TRUE(content_) << err;
    settings_ = Settings::load(dir + "/settings.json", err);
    ASSERT_TRUE(settings_) << err;
    saves_ = fs::temp_directory_path() / ("pelmora-inventory-" + std::to_string(::getpid()));
    LaunchOptions lo;
    lo.saveDir = saves_.string();
    launch_ = Launch::make(*content_, factory_, *settings_, log_, lo);
    rt().root()->gotoAndStop("st3");
    tick(40);
    ctl_ = dynamic_cast<StageController*>(rt().root()->child("game"));
    ASSERT_NE(ctl_, nullptr);
    ASSERT_EQ(ctl_->currentFrame(), 2);
    for (const char* pickup : {"bg.cm", "bg.bm"}) {
      tapAt(ctl_->find(pickup));
      tapAt(ctl_->find("itWin.closeBtn"));
    }
    ASSERT_EQ(ctl_->itemCount(), 2);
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
  void tapAt(Clip* c) {
    ASSERT_NE(c, nullptr);
    Rect b = c->bounds();
    rt().postInput({RawInput::Type::Down, 0, b.centerX(), b.centerY()});
    tick();
    rt().postInput({RawInput::Type::Up, 0, b.centerX(), b.centerY()});
    tick();
  }
  int itemChildren() const {
    int n = 0;
    for (std::size_t i = 0; i < ctl_->childCount(); ++i)
      n += dynamic_cast<DraggableItem*>(ctl_->childAt(i)) != nullptr;
    return n;
  }

  ClipFactory factory_;
  RecordingLog log_;
  std::optional<Content> content_;
  std::optional<Settings> settings_;
  fs::path saves_;
  std::unique_ptr<Launch> launch_;
  StageController* ctl_ = nullptr;
};

TEST_F(Stage3, ItemsLieInSlotsAndTheGapCloses) {
  EXPECT_EQ(ctl_->itemAt(0)->x(), 80);
  EXPECT_EQ(ctl_->itemAt(1)->x(), 200);
  EXPECT_EQ(ctl_->itemAt(1)->y(), 980);
  ctl_->itemMcList[0]->Endm2();
  ctl_->setup();
  ASSERT_EQ(ctl_->itemCount(), 1);
  EXPECT_EQ(ctl_->itemAt(0)->className(), "bmc");
  EXPECT_EQ(ctl_->itemAt(0)->x(), 80);
}

TEST_F(Stage3, RemovingAnItemThatIsNotInTheBarTakesNoOtherEntry) {
  HeldItem* stray = ctl_->itemMcList[1];
  ctl_->itemMcList.pop_back();  // held by the controller but no longer listed
  stray->Endm2();
  ASSERT_EQ(ctl_->itemCount(), 1);
  EXPECT_EQ(ctl_->itemAt(0)->className(), "cmc");
  EXPECT_EQ(itemChildren(), 1);
}

TEST_F(Stage3, ARetryStartsWithAnEmptyBarEvenWithoutTheEndOfPlay) {
  // A retry that no Reset() preceded: entering the play frame takes every held item away.
  ctl_->gotoAndStop(1);
  ctl_->gotoAndStop(2);
  EXPECT_EQ(ctl_->itemCount(), 0);
  EXPECT_EQ(itemChildren(), 0);
}

TEST_F(Stage3, ResetEmptiesTheBarAndStopsEveryPerFrameTest) {
  const int before = rt().registry().count(&rt().frameTick(), EventKind::EnterFrame);
  ctl_->itReset();
  EXPECT_EQ(ctl_->itemCount(), 0);
  EXPECT_EQ(itemChildren(), 0);
  EXPECT_EQ(rt().registry().count(&rt().frameTick(), EventKind::EnterFrame), before - 2);
  ctl_->itReset();  // on an empty bar: nothing
  ctl_->setup();
  EXPECT_EQ(ctl_->itemCount(), 0);
}

}  // namespace
}  // namespace pel
