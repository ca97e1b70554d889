// The inventory bar of a real stage: layout, removal of one item, and what a retry clears.
#include <gtest/gtest.h>

#include "LaunchedStage.h"
#include "frame/HeldItem.h"
#include "items/DraggableItem.h"

namespace pel {
namespace {

class Stage3 : public test::LaunchedStage {
 protected:
  void SetUp() override {
    open(3);
    ASSERT_FALSE(HasFatalFailure());
    for (const char* pickup : {"bg.cm", "bg.bm"}) {
      tapAt(ctl_->find(pickup));
      tapAt(ctl_->find("itWin.closeBtn"));
    }
    ASSERT_EQ(ctl_->itemCount(), 2);
  }
  int itemChildren() const {
    int n = 0;
    for (std::size_t i = 0; i < ctl_->childCount(); ++i)
      n += dynamic_cast<DraggableItem*>(ctl_->childAt(i)) != nullptr;
    return n;
  }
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

TEST_F(Stage3, TheIntroOfARetryHoldsNoItem) {
  // Back to the intro frame with items held: they go at once, with their per-frame tests.
  const int before = rt().registry().count(&rt().frameTick(), EventKind::EnterFrame);
  ctl_->gotoAndStop(1);
  EXPECT_EQ(ctl_->itemCount(), 0);
  EXPECT_EQ(itemChildren(), 0);
  EXPECT_EQ(rt().registry().count(&rt().frameTick(), EventKind::EnterFrame), before - 2);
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
