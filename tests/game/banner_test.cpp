// The banner where the player sees it: at the bottom centre of the stage's box in the window,
// whatever the window did while it loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LaunchedStage.h"

namespace pel::test {
namespace {

class Banner : public LaunchedStage {
 protected:
  // The window changes size as the desktop shell reports it: the stage letterboxed in it.
  Rect resize(int w, int h) {
    double k = std::min(w / 640.0, h / 1138.0);
    Rect stage = Rect::of((w - 640 * k) / 2, (h - 1138 * k) / 2, 640 * k, 1138 * k);
    launch_->ads->setScreenSize(w, h, stage);
    launch_->share->setScreenSize(w, h);
    launch_->device->setScreenSize(w, h);
    return stage;
  }
  // The banner spans the stage's box at its bottom, and takes touches there only.
  void expectAtTheBottomOf(const Rect& stage) {
    SimulatedAds& ads = *launch_->ads;
    ASSERT_TRUE(ads.bannerShown());
    Rect r = ads.bannerRect();
    EXPECT_NEAR(r.x, stage.x, 0.5);
    EXPECT_NEAR(r.w, stage.w, 0.5);
    EXPECT_NEAR(r.bottom(), stage.bottom(), 0.5);
    EXPECT_TRUE(ads.pointer(Overlay::Phase::Down, stage.centerX(), stage.bottom() - 2));
    EXPECT_FALSE(ads.pointer(Overlay::Phase::Down, stage.centerX(), r.y - 2));
  }
};

// Resized while the banner loads (after the shell asked for it, before it arrived), then back:
// the banner is placed by the size at its arrival and follows every later size. The first load
// is the one of the first home screen, the others follow the shell going off and on again (as
// around a fail panel).
TEST_F(Banner, ResizedWhileItLoadsItStillLandsAtTheBottomCentre) {
  launch("banner");
  ASSERT_FALSE(HasFatalFailure());
  Rect first = resize(508, 904);
  for (int i = 0; i < 600 && !rt().root()->child("bgmc"); ++i) tick();
  Clip* shell = rt().root()->child("bgmc");
  ASSERT_NE(shell, nullptr);
  struct Case {
    int w, h;  // the size while it loads
  };
  bool again = false;
  for (Case c : {Case{1200, 904}, Case{508, 1600}, Case{900, 500}, Case{300, 904}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    if (again) {
      shell->gotoAndStop(2);
      shell->gotoAndStop(1);
    }
    again = true;
    tick(3);
    ASSERT_FALSE(launch_->ads->bannerShown());  // still loading
    Rect during = resize(c.w, c.h);
    tick(settings_->ads.loadFrames + 2);
    expectAtTheBottomOf(during);
    expectAtTheBottomOf(resize(508, 904));
    EXPECT_NEAR(launch_->ads->bannerRect().x, first.x, 0.5);
  }
}

}  // namespace
}  // namespace pel::test
