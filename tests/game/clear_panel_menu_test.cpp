// The clear panels of the early stages hide the menu button when they show; from stage 14 on
// the panel leaves it as the end of play left it. Played on the shipped content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

struct PanelCase {
  const char* label;
  bool menuAfter;  // the menu button is still visible once the panel shows
};

TEST(ClearPanelMenu, EarlyPanelsHideTheMenuButtonLaterOnesLeaveIt) {
  const PanelCase cases[] = {{"st1", false}, {"st5", false}, {"st14", true}};
  ClipFactory factory;
  registerGame(factory);
  std::string err;
  const std::string dir = std::string(PELMORA_SOURCE_DIR) + "/content";
  auto content = loadContent(dir, factory, nullptr, err);
  ASSERT_TRUE(content) << err;
  auto settings = Settings::load(dir + "/settings.json", err);
  ASSERT_TRUE(settings) << err;
  const fs::path saves =
      fs::temp_directory_path() / ("pelmora-clear-menu-" + std::to_string(::getpid()));
  LaunchOptions lo;
  lo.saveDir = saves.string();
  RecordingLog log;
  auto launch = Launch::make(*content, factory, *settings, log, lo);
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.label);
    launch->rt->root()->gotoAndStop(c.label);
    for (int i = 0; i < 40; ++i) launch->rt->tick();
    auto* ctl = dynamic_cast<StageController*>(launch->rt->root()->child("game"));
    ASSERT_NE(ctl, nullptr);
    ASSERT_EQ(ctl->currentFrame(), 2);
    Clip* me = ctl->child("meBtn");
    ASSERT_NE(me, nullptr);
    ASSERT_TRUE(me->visible());
    // The panel shown straight away, with the menu button still up.
    ctl->child("sc")->gotoAndStop(2);
    EXPECT_EQ(me->visible(), c.menuAfter);
  }
  launch.reset();
  std::error_code ec;
  fs::remove_all(saves, ec);
}

}  // namespace
}  // namespace pel
