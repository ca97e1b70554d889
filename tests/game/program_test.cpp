// The program as a maintainer meets it: exit codes of the driver, options and the no-display
// message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sdl/Platform.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string output;  // stdout and stderr
};

Outcome run(const std::string& args, const std::string& env = "",
            const std::string& content = PELMORA_SOURCE_DIR "/content") {
  std::string cmd = env + " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " PELMORA_BINARY " " +
                    args + " --content " + content + " 2>&1";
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

// SIGTERM and SIGINT end a stuck run at once and cleanly, in the headless program (a script or
// bare frames) and in the window, with 128 + the signal's number; what was saved stays.
// Whether the process has a handler for the signal, from the kernel's view of it.
bool catches(pid_t pid, int sig) {
  std::ifstream st("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(st, line))
    if (line.rfind("SigCgt:", 0) == 0) {
      unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (sig - 1)) & 1;
    }
  return false;
}

bool recordHolds(const std::string& dir, const std::string& line) {
  std::ifstream rec(dir + "/jp.example.pelmora.save");
  std::string text((std::istreambuf_iterator<char>(rec)), std::istreambuf_iterator<char>());
  return text.find(line) != std::string::npos;
}

// Starts the game on a save folder in the background, its error output thrown away.
pid_t spawnGame(const std::string& dir, const std::vector<std::string>& more,
                const std::vector<std::string>& moreEnv = {}) {
  std::vector<std::string> args{PELMORA_BINARY, "--save-dir", dir, "--content",
                                PELMORA_SOURCE_DIR "/content"};
  args.insert(args.end(), more.begin(), more.end());
  std::vector<std::string> env{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  env.insert(env.end(), moreEnv.begin(), moreEnv.end());
  if (const char* h = std::getenv("HOME")) env.push_back(std::string("HOME=") + h);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// The exit status of a game, or -1 when it had not ended after 30 s (then it is killed).
int waitGame(pid_t pid, int& status) {
  pid_t done = 0;
  for (int i = 0; i < 3000 && done == 0; ++i) {  // 30 s at most: a loaded machine loads slowly
    done = ::waitpid(pid, &status, WNOHANG);
    if (done == 0) ::usleep(10 * 1000);
  }
  if (done != 0) return 0;
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(Program, SigtermAndSigintEndEveryKindOfRun) {
  std::string dir = saveDir() + "-signal";
  std::string waits;
  for (int i = 0; i < 100; ++i) waits += "wait 10000000\n";  // far longer than the test
  std::string longScript = script("set save early true\nuntil label home\n" + waits);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {{"--headless", "--script", longScript}, {}},
      {{"--headless", "--frames", "100000000"}, {}},
      // The window, on SDL's dummy video driver. The system's D-Bus library, which SDL's video
      // start loads, keeps a buffer to the end that the leak check would count.
      {{}, {"DISPLAY=:pelmora-test", "ASAN_OPTIONS=detect_leaks=0"}},
  };
  for (const Case& c : cases) {
    for (int sig : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(c.args.empty() ? "window" : c.args[1]);
      fs::remove_all(dir);  // each run starts from no record
      pid_t pid = spawnGame(dir, c.args, c.env);
      ASSERT_GT(pid, 0);
      if (c.args.size() > 1 && c.args[1] == "--script") {
        // Well into the run: the script's first line has been saved (a loaded machine may take
        // seconds to get there under the sanitizers).
        for (int i = 0; i < 600 && !recordHolds(dir, "early b true"); ++i) ::usleep(50 * 1000);
      } else {
        // The program has set up its handlers (a signal before that ends any program).
        for (int i = 0; i < 600 && !catches(pid, sig); ++i) ::usleep(50 * 1000);
        ::usleep(200 * 1000);
      }
      ::kill(pid, sig);
      int status = 0;
      if (waitGame(pid, status) != 0) {
        ADD_FAILURE() << "signal " << sig << " did not end the run";
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
      if (c.args.size() > 1 && c.args[1] == "--script") {
        EXPECT_TRUE(recordHolds(dir, "early b true"));  // what was saved stays saved
      }
    }
  }
  fs::remove_all(dir);
}

// Two games on one record would write over each other's saves: while one plays (a restart
// inside it keeps its hold), a second on the same folder is refused at its start, saying why,
// and writes nothing; once the first has ended, the record is free again.
TEST(Program, ASecondGameOnTheSameRecordIsRefused) {
  std::string dir = saveDir() + "-two";
  fs::remove_all(dir);
  std::string waits;
  for (int i = 0; i < 100; ++i) waits += "wait 10000000\n";
  pid_t first = spawnGame(dir, {"--headless", "--script",
                                script("set save early true\nrestart\nexpect save early true\n"
                                       "set save later true\n" +
                                       waits)});
  ASSERT_GT(first, 0);
  for (int i = 0; i < 600 && !recordHolds(dir, "later b true"); ++i) ::usleep(50 * 1000);
  ASSERT_TRUE(recordHolds(dir, "later b true"));
  for (const char* how : {"--frames 10", "--script "}) {
    std::string args = std::string("--headless --save-dir ") + dir + " " + how;
    if (std::string(how) == "--script ") args += script("set save second true\n");
    Outcome r = run(args);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("pelmora: the save record " + dir +
                            "/jp.example.pelmora.save is in use by another game (process " +
                            std::to_string(first) + ")"),
              std::string::npos)
        << r.output;
  }
  EXPECT_FALSE(recordHolds(dir, "second"));
  ::kill(first, SIGTERM);
  int status = 0;
  EXPECT_EQ(waitGame(first, status), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM);
  Outcome after = run("--headless --save-dir " + dir + " --script " +
                      script("expect save later true\nset save second true\n"));
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_TRUE(recordHolds(dir, "second b true"));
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

// The style's fonts are looked up among every font the system's font configuration knows: a
// face in the user's own font folder serves; one it does not know is named with its field.
TEST(Program, TheFontsAreFoundWhereverTheSystemKnowsThem) {
  const fs::path home =
      fs::temp_directory_path() / ("pelmora-prog-fonts-" + std::to_string(::getpid()));
  const fs::path content = home / "content", own = home / ".local/share/fonts";
  fs::remove_all(home);
  fs::create_directories(own);
  fs::copy(PELMORA_SOURCE_DIR "/content", content, fs::copy_options::recursive);
  const pel::FontFiles system = pel::findFonts("BIZUDGothic-Regular.ttf", "BIZUDGothic-Bold.ttf");
  ASSERT_FALSE(system.regular.empty() || system.bold.empty()) << "the game fonts are not installed";
  fs::copy_file(system.regular, own / "PelmoraOwn-Regular.ttf");
  fs::copy_file(system.bold, own / "PelmoraOwn-Bold.ttf");
  std::ifstream in(content / "style.json");
  const std::string style{std::istreambuf_iterator<char>(in), {}};
  ASSERT_NE(style.find("\"BIZUDGothic-Bold.ttf\""), std::string::npos);

  struct Case {
    const char* font;
    const char* bold;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"PelmoraOwn-Regular.ttf", "PelmoraOwn-Bold.ttf", 0, "content ok"},
      {"PelmoraOwn-Regular.ttf", "", 0, "content ok"},
      {"PelmoraOwn-Regular.ttf", "NoSuchFace-Bold.ttf", 1,
       "style.json: boldFont: font file \"NoSuchFace-Bold.ttf\" is not one of the system's fonts"},
      {"NoSuchFace.ttf", "PelmoraOwn-Bold.ttf", 1,
       "style.json: font: font file \"NoSuchFace.ttf\" is not one of the system's fonts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font + std::string(" / ") + c.bold);
    std::string edited = style;
    auto put = [&](const std::string& from, const std::string& to) {
      edited.replace(edited.find(from), from.size(), to);
    };
    put("\"BIZUDGothic-Regular.ttf\"", "\"" + std::string(c.font) + "\"");
    put("\"BIZUDGothic-Bold.ttf\"", "\"" + std::string(c.bold) + "\"");
    std::ofstream(content / "style.json") << edited;
    Outcome r = run("--check-content",
                    "env -u XDG_DATA_HOME HOME=" + home.string() +
                        " XDG_CACHE_HOME=" + (home / "cache").string(),
                    content.string());
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  fs::remove_all(home);
}

}  // namespace
