#pragma once

// A fixture that launches the game on its shipped content and opens one stage, played through
// the same input path as a finger.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Launch.h"
#include "app/Register.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "services/Logs.h"
#include "services/Settings.h"

namespace pel::test {

class LaunchedStage : public ::testing::Test {
 protected:
  // Launches the game on a fresh save folder named by `tag`; the root is on its first frame.
  void launch(const std::string& tag) {
    registerGame(factory_);
    std::string err;
    const std::string dir = std::string(PELMORA_SOURCE_DIR) + "/content";
    content_ = loadContent(dir, factory_, nullptr, err);
    ASSERT_TRUE(content_) << err;
    settings_ = Settings::load(dir + "/settings.json", err);
    ASSERT_TRUE(settings_) << err;
    saves_ = std::filesystem::temp_directory_path() /
             ("pelmora-" + tag + "-" + std::to_string(::getpid()));
    LaunchOptions lo;
    lo.saveDir = saves_.string();
    launch_ = Launch::make(*content_, factory_, *settings_, log_, lo);
  }
  // Opens stage n and plays its intro; ctl_ is its controller on the play frame.
  void open(int n) {
    launch("stage" + std::to_string(n));
    ASSERT_FALSE(HasFatalFailure());
    rt().root()->gotoAndStop("st" + std::to_string(n));
    tick(40);
    ctl_ = dynamic_cast<StageController*>(rt().root()->child("game"));
    ASSERT_NE(ctl_, nullptr);
    ASSERT_EQ(ctl_->currentFrame(), 2);
  }
  void TearDown() override {
    launch_.reset();
    std::error_code ec;
    std::filesystem::remove_all(saves_, ec);
  }
  Runtime& rt() { return *launch_->rt; }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) rt().tick();
  }
  // A finger down on the clip's centre for one frame, then up.
  void tapAt(Clip* c) {
    ASSERT_NE(c, nullptr);
    Rect b = c->bounds();
    rt().postInput({RawInput::Type::Down, 0, b.centerX(), b.centerY()});
    tick();
    rt().postInput({RawInput::Type::Up, 0, b.centerX(), b.centerY()});
    tick();
  }

  ClipFactory factory_;
  RecordingLog log_;
  std::optional<Content> content_;
  std::optional<Settings> settings_;
  std::filesystem::path saves_;
  std::unique_ptr<Launch> launch_;
  StageController* ctl_ = nullptr;
};

}  // namespace pel::test
