/*
 * Turns clip definitions given as inline JSON into a running display tree that a test steps by
 * hand. World writes the JSON into a scratch directory, loads it with loadContent and starts a
 * Runtime on the result; the test then posts pointer input, calls tick to advance, and looks clips
 * up by path from the root. World keeps the content, factory and services alive for as long as the
 * runtime built from them.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Register.h"
#include "runtime/ClipFactory.h"
#include "runtime/Content.h"
#include "runtime/Runtime.h"

namespace pel::test {

// Every behaviour class of the game, for fixtures that use the game's own clips.
inline ClipFactory gameFactory() {
  ClipFactory f;
  registerGame(f);
  return f;
}

// Keeps every warning, for tests that expect one (or none).
class RecordingLog : public Log {
 public:
  void warn(std::string_view msg) override { lines.emplace_back(msg); }
  // How many warnings hold every one of the parts.
  int count(std::initializer_list<std::string_view> parts) const {
    int n = 0;
    for (const auto& l : lines) {
      bool all = true;
      // Parts may sit anywhere in a line and in any order; an empty list matches every recorded
      // line.
      for (auto p : parts) all = all && l.find(p) != std::string::npos;
      n += all;
    }
    return n;
  }
  std::vector<std::string> lines;
};

// A small display tree from inline content, for runtime tests. Warnings go to `log`.
class World {
 public:
  explicit World(const std::string& clipsJson, ClipFactory factory = {})
      : factory_(std::move(factory)) {
    // The process id keeps parallel test runs apart, the counter the Worlds of one process.
    static int n = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("pelmora-world-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::create_directories(dir_ / "clips");
    std::ofstream(dir_ / "clips" / "world.json") << clipsJson;
    std::ofstream(dir_ / "style.json")
        << R"({"font": "BIZUDGothic-Regular.ttf", "music": "bgm.mp3"})";
    std::ofstream(dir_ / "bgm.mp3") << "x";
    std::string err;
    auto c = loadContent(dir_.string(), factory_, nullptr, err);
    if (!c) {
      // The ASSERT macros cannot be used in a constructor, so the failure is recorded by hand.
      ADD_FAILURE() << err;
      return;
    }
    content_ = std::make_unique<Content>(std::move(*c));
    services_.log = &log;
    rt_ = std::make_unique<Runtime>(*content_, factory_, services_);
    rt_->start();
  }
  ~World() {
    // The runtime goes before its files do; the error_code overload keeps a failed delete from
    // throwing out of the destructor.
    rt_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Runtime& rt() { return *rt_; }
  Clip& root() { return *rt_->root(); }
  Clip* at(const std::string& path) { return root().find(path); }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) rt_->tick();
  }
  void down(int id, double x, double y) { rt_->postInput({RawInput::Type::Down, id, x, y}); }
  void move(int id, double x, double y) { rt_->postInput({RawInput::Type::Move, id, x, y}); }
  void up(int id, double x, double y) { rt_->postInput({RawInput::Type::Up, id, x, y}); }
  void tap(double x, double y) {
    down(0, x, y);
    up(0, x, y);
    tick();
  }
  RecordingLog log;
  Services services_;

 private:
  ClipFactory factory_;
  std::filesystem::path dir_;
  std::unique_ptr<Content> content_;
  std::unique_ptr<Runtime> rt_;
};

}  // namespace pel::test
