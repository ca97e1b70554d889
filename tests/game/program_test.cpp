// The program as a maintainer meets it: exit codes of the driver, options and the no-display
// message.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string output;  // stdout and stderr
};

Outcome run(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " PELMORA_BINARY " " +
                    args + " --content " PELMORA_SOURCE_DIR "/content 2>&1";
  Outcome r{0, {}};
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 512> buf{};
  while (p && fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  int st = p ? pclose(p) : -1;
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::string script(const std::string& text) {
  static int n = 0;
  fs::path f = fs::temp_directory_path() /
               ("pelmora-prog-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".pel");
  std::ofstream(f) << text;
  return f.string();
}

std::string saveDir() {
  return (fs::temp_directory_path() / ("pelmora-prog-save-" + std::to_string(::getpid()))).string();
}

TEST(Program, DriverExitCodesSayWhatHappened) {
  struct Case {
    const char* text;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"until label home\nexpect label home\n", 0, ""},
      {"until label home\nexpect label select\n", 1, "expected label select, saw home"},
      {"wait 2\nfrobnicate\n", 2, "unknown command \"frobnicate\""},
      {"wait two\n", 2, "expected a whole number"},
  };
  for (const Case& c : cases) {
    Outcome r = run("--headless --save-dir " + saveDir() + " --script " + script(c.text));
    EXPECT_EQ(r.status, c.status) << c.text << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  Outcome missing = run("--headless --save-dir " + saveDir() + " --script /nonexistent/x.pel");
  EXPECT_EQ(missing.status, 2);
  fs::remove_all(saveDir());
}

// A number that the command cannot take is a bad line, found before anything runs (the first
// line would write a key): never converted to some other number.
TEST(Program, OutOfRangeNumbersAreBadLinesAndNothingRuns) {
  const char* lines[] = {
      "set save big 3000000000",
      "set save fr 2.7",
      "set save nn nan",
      "set save neg -2147483649",
      "wait 1e10",
      "wait -1",
      "wait 2.5",
      "until label home within inf",
      "touch begin 1e20 10 10",
      "tap 1e400 10",
      "tap item 2.5",
      "expect items 1e3",
      "expect volume nan",
      "expect music starts -1",
      "set save bad.key 1",
  };
  std::string dir = saveDir() + "-range";
  for (const char* line : lines) {
    fs::remove_all(dir);
    std::string text = std::string("set save early true\n") + line + "\n";
    Outcome r = run("--headless --save-dir " + dir + " --script " + script(text));
    EXPECT_EQ(r.status, 2) << line << "\n" << r.output;
    EXPECT_NE(r.output.find(":2: "), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir + "/jp.example.pelmora.save")) << line;
  }
  // The largest and smallest values that fit are taken as they are.
  Outcome ok = run("--headless --save-dir " + dir + " --script " +
                   script("set save big 2147483647\nset save small -2147483648\n"
                          "expect save big 2147483647\nexpect save small -2147483648\nwait 0\n"));
  EXPECT_EQ(ok.status, 0) << ok.output;
  fs::remove_all(dir);
}

TEST(Program, HelpListsEveryOptionAndBadOptionsAreRefused) {
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* opt : {"--headless", "--script", "--save-dir", "--settings", "--device",
                          "--manufacturer", "--fps", "--check-content"})
    EXPECT_NE(help.output.find(opt), std::string::npos) << opt;
  EXPECT_EQ(run("--fps 0").status, 2);
  EXPECT_EQ(run("--device phone").status, 2);
  EXPECT_EQ(run("--bogus").status, 2);
}

TEST(Program, WithoutADisplayItSaysSoAndNamesHeadless) {
  Outcome r = run("--save-dir " + saveDir(), "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(Program, ABadSettingsFileIsRefusedNamingTheField) {
  fs::path f = fs::temp_directory_path() / ("pelmora-settings-" + std::to_string(::getpid()));
  std::ofstream(f) << R"({"fps": "fast"})";
  Outcome r = run("--headless --frames 1 --save-dir " + saveDir() + " --settings " + f.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("fps"), std::string::npos) << r.output;
  fs::remove(f);
}

}  // namespace
