// The clear panels of the early stages hide the menu button when they show; from stage 14 on
// the panel leaves it as the end of play left it. Played on the shipped content.
#include <gtest/gtest.h>

#include "LaunchedStage.h"

namespace pel {
namespace {

struct PanelCase {
  int stage;
  bool menuAfter;  // the menu button is still visible once the panel shows
};

class ClearPanelMenu : public test::LaunchedStage,
                       public ::testing::WithParamInterface<PanelCase> {};

TEST_P(ClearPanelMenu, EarlyPanelsHideTheMenuButtonLaterOnesLeaveIt) {
  open(GetParam().stage);
  ASSERT_FALSE(HasFatalFailure());
  Clip* me = ctl_->child("meBtn");
  ASSERT_NE(me, nullptr);
  ASSERT_TRUE(me->visible());
  // The panel shown straight away, with the menu button still up.
  ctl_->child("sc")->gotoAndStop(2);
  EXPECT_EQ(me->visible(), GetParam().menuAfter);
}

INSTANTIATE_TEST_SUITE_P(Stages, ClearPanelMenu,
                         ::testing::Values(PanelCase{1, false}, PanelCase{12, false},
                                           PanelCase{14, true}, PanelCase{15, true},
                                           PanelCase{16, true}),
                         [](const auto& info) {
                           return "stage" + std::to_string(info.param.stage);
                         });

}  // namespace
}  // namespace pel
