#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "services/Files.h"
#include "services/Logs.h"
#include "services/SaveRecord.h"
#include "services/SaveRecordLock.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

struct TempDir {
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "pelmora-save-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (fs::path(path) / name).string(); }
  std::string path;
};

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

constexpr const char* kApp = "jp.example.pelmora";

TEST(SaveRecord, RoundTripsThroughTheFileAtomically) {
  TempDir dir;
  std::string saves = dir.file("saves/nested");  // made on the first flush
  RecordingLog log;
  {
    SaveStore store(saves, &log);
    SaveRecord& rec = store.open(kApp);
    EXPECT_EQ(&rec, &store.open(kApp));
    EXPECT_FALSE(rec.has("cleared"));
    rec.setBool("cleared", true);
    rec.setBool("muted", false);
    rec.setInt("stage", 12);
    rec.setInt("Best_2", -2147483647 - 1);
    rec.flush();
    EXPECT_TRUE(rec.lastFlushOk());
  }
  EXPECT_EQ(readText(saves + "/" + kApp + ".save"),
            "pelmora-save 1\nBest_2 i -2147483648\ncleared b true\nmuted b false\nstage i 12\n");
  // No temporary file is left behind.
  EXPECT_EQ(namesIn(saves), std::vector<std::string>{std::string(kApp) + ".save"});

  SaveStore again(saves, &log);
  SaveRecord& rec = again.open(kApp);
  EXPECT_TRUE(rec.getBool("cleared"));
  EXPECT_TRUE(rec.has("muted"));
  EXPECT_FALSE(rec.getBool("muted"));
  EXPECT_EQ(rec.getInt("stage"), 12);
  EXPECT_EQ(rec.getInt("Best_2"), -2147483647 - 1);
  EXPECT_EQ(rec.get("stage"), std::optional<SaveRecord::Value>(12));
  // Absent keys read as false and 0.
  EXPECT_FALSE(rec.has("never"));
  EXPECT_FALSE(rec.getBool("never"));
  EXPECT_EQ(rec.getInt("never"), 0);
  EXPECT_EQ(rec.get("never"), std::nullopt);
  // Another application id is another record.
  EXPECT_FALSE(again.open("other.app").has("stage"));
  EXPECT_TRUE(log.messages().empty());
}

TEST(SaveRecord, RefusesKeysThatAreNotSimpleTokens) {
  TempDir dir;
  RecordingLog log;
  SaveStore store(dir.path, &log);
  SaveRecord& rec = store.open(kApp);
  for (std::string key : {"", "two words", "line\nbreak", "a.b", "ключ", "x=1"}) {
    rec.setInt(key, 1);
    EXPECT_FALSE(rec.has(key)) << key;
  }
  EXPECT_EQ(log.count("refused the key"), 6u);
  EXPECT_TRUE(rec.values().empty());
}

// A damaged file keeps its readable lines, is kept aside next to any earlier damaged copy and
// is reported once with its name and the first bad line.
TEST(SaveRecord, DamagedFilesKeepTheirReadableKeysAndAreMovedAside) {
  struct Case {
    const char* what;
    std::string text;
    std::map<std::string, SaveRecord::Value> kept;
    const char* line;
  };
  const Case cases[] = {
      {"cut short", "pelmora-save 1\na b true\nb i 12", {{"a", true}}, "line 3"},
      {"garbled line",
       "pelmora-save 1\na b true\n\x01zz??\nc i 7\n",
       {{"a", true}, {"c", 7}},
       "line 3"},
      {"bad values",
       "pelmora-save 1\na b maybe\nc i 7x\nd i 99999999999\ne i 4\n",
       {{"e", 4}},
       "line 2 (and 2 more lines)"},
      {"bad header", "pelmora-save 9\na b true\n", {{"a", true}}, "line 1"},
      {"repeated key", "pelmora-save 1\na i 1\na i 2\n", {{"a", 1}}, "line 3"},
      {"empty", "", {}, "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.file(std::string(kApp) + ".save");
    writeText(path, c.text);
    writeText(path + ".broken-1", "an earlier damaged copy");
    RecordingLog log;
    {
      SaveStore store(dir.path, &log);
      SaveRecord& rec = store.open(kApp);
      std::map<std::string, SaveRecord::Value> got(rec.values().begin(), rec.values().end());
      EXPECT_EQ(got, c.kept);
    }
    ASSERT_EQ(log.messages().size(), 1u);
    const std::string& msg = log.messages()[0];
    EXPECT_NE(msg.find(path), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.line), std::string::npos) << msg;
    EXPECT_NE(msg.find(".broken-2"), std::string::npos) << msg;
    // Nothing is lost: the earlier copy is untouched, the damaged file is kept byte for byte.
    EXPECT_EQ(readText(path + ".broken-1"), "an earlier damaged copy");
    EXPECT_EQ(readText(path + ".broken-2"), c.text);
    // The readable part was written back and reads cleanly now.
    RecordingLog again;
    SaveStore store(dir.path, &again);
    EXPECT_EQ(store.open(kApp).values().size(), c.kept.size());
    EXPECT_TRUE(again.messages().empty());
    EXPECT_EQ(namesIn(dir.path).size(), 3u);
  }
}

// What stands in the record's place but is no record is never read (a pipe would block the
// start for ever, a huge file would take seconds and all memory): it is kept aside, the game
// starts empty and the next flush writes a good record.
TEST(SaveRecord, AFolderAPipeOrAHugeFileIsKeptAsideUnread) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* says;
  };
  const Case cases[] = {
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "is a folder, not a file"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is a named pipe, not a file"},
      {"huge",
       [](const std::string& p) {
         std::string text = "pelmora-save 1\n";
         for (int i = 0; text.size() <= SaveRecord::kMaxBytes; ++i)
           text += "k" + std::to_string(i) + " i 1\n";
         writeText(p, text);
       },
       "bytes, more than the 1048576"},
      // A link is not followed: neither a good record elsewhere nor a file that is not the
      // game's is read, shown or written through.
      {"link to a record", [](const std::string& p) { fs::create_symlink(p + ".elsewhere", p); },
       "is a symbolic link, not a file"},
      {"link to a private file", [](const std::string& p) { fs::create_symlink("/etc/shadow", p); },
       "is a symbolic link, not a file"},
      {"dangling link", [](const std::string& p) { fs::create_symlink(p + ".none", p); },
       "is a symbolic link, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.file(std::string(kApp) + ".save");
    const std::string elsewhere = "pelmora-save 1\nstc9 b true\n";
    writeText(path + ".elsewhere", elsewhere);
    c.make(path);
    RecordingLog log;
    SaveStore store(dir.path, &log);
    SaveRecord& rec = store.open(kApp);
    EXPECT_TRUE(rec.values().empty());
    ASSERT_EQ(log.messages().size(), 1u);
    const std::string& msg = log.messages()[0];
    EXPECT_EQ(msg.rfind("save file " + path + " is ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    EXPECT_NE(msg.find("kept as " + path + ".broken-1"), std::string::npos) << msg;
    EXPECT_FALSE(fs::exists(path));
    rec.setBool("stc2", true);
    rec.flush();
    EXPECT_TRUE(rec.lastFlushOk());
    EXPECT_EQ(readText(path), "pelmora-save 1\nstc2 b true\n");
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(readText(path + ".elsewhere"), elsewhere);
    EXPECT_EQ(msg.find("stc9"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("root:"), std::string::npos) << msg;
  }
}

// Bytes of a damaged record reach the message only as text a terminal or a log reader can take.
TEST(SaveRecord, WarningsEscapeTheBytesOfADamagedRecord) {
  TempDir dir;
  std::string path = dir.file(std::string(kApp) + ".save");
  writeText(path, "pelmora-save 1\n\xff\xfe\x1b[2J \xe3\x81\x82 b true\n");
  RecordingLog log;
  SaveStore store(dir.path, &log);
  store.open(kApp);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("\"\\xff\\xfe\\x1b[2J \xe3\x81\x82 b true\""), std::string::npos)
      << log.messages()[0];
}

TEST(SaveRecord, AFailingFlushIsReportedOnceAndKeepsTheValues) {
  TempDir dir;
  writeText(dir.file("blocker"), "a file where the save folder should be");
  RecordingLog log;
  SaveStore store(dir.file("blocker/saves"), &log);
  SaveRecord& rec = store.open(kApp);
  rec.setInt("stage", 3);
  rec.flush();
  rec.setBool("cleared", true);
  rec.flush();
  EXPECT_FALSE(rec.lastFlushOk());
  EXPECT_EQ(log.count("could not save"), 1u);
  EXPECT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("blocker/saves"), std::string::npos);
  EXPECT_EQ(rec.getInt("stage"), 3);
  EXPECT_TRUE(rec.getBool("cleared"));
  EXPECT_EQ(readText(dir.file("blocker")), "a file where the save folder should be");
}

// No file can grow while it lives, as on a full disk: writes fail, links and renames work.
struct DiskFull {
  DiskFull() {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~DiskFull() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  rlimit saved{};
  void (*oldHandler)(int) = nullptr;
};

// A damaged record whose readable part cannot be written back stays where it is, so the next
// start reads that part again; once a write succeeds, the damaged bytes are kept aside and the
// record holds the readable keys.
TEST(SaveRecord, ADamagedRecordKeepsItsReadablePartWhenNothingCanBeWritten) {
  TempDir dir;
  std::string path = dir.file(std::string(kApp) + ".save");
  const std::string damaged = "pelmora-save 1\nstc2 b true\n\x01zz??\nstc3 b true\n";
  writeText(path, damaged);
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    DiskFull full;
    RecordingLog log;
    SaveStore store(dir.path, &log);
    SaveRecord& rec = store.open(kApp);
    EXPECT_TRUE(rec.getBool("stc2"));
    EXPECT_TRUE(rec.getBool("stc3"));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find("kept 2 readable keys; the readable part could not be "
                                     "written (cannot write " +
                                     path + ".tmp-"),
              std::string::npos)
        << log.messages()[0];
    EXPECT_EQ(log.messages()[0].find("moved aside"), std::string::npos) << log.messages()[0];
    EXPECT_EQ(readText(path), damaged);
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{std::string(kApp) + ".save"});
    rec.setBool("ft", true);
    rec.flush();  // still full: reported already, nothing changes
    EXPECT_FALSE(rec.lastFlushOk());
    EXPECT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(readText(path), damaged);
  }
  RecordingLog log;
  SaveStore store(dir.path, &log);
  SaveRecord& rec = store.open(kApp);
  EXPECT_TRUE(rec.lastFlushOk());
  EXPECT_EQ(readText(path), "pelmora-save 1\nstc2 b true\nstc3 b true\n");
  EXPECT_EQ(readText(path + ".broken-1"), damaged);
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("the damaged file was kept as " + path + ".broken-1"),
            std::string::npos)
      << log.messages()[0];
}

// Where the record's path itself cannot be used, the warnings say what failed, never that a
// damaged file (there is none) could not be moved aside.
TEST(SaveRecord, APathThatCannotBeUsedIsReportedForWhatFailed) {
  struct Case {
    const char* what;
    std::function<std::string(const TempDir&)> folder;
    const char* says;
  };
  const Case cases[] = {
      {"a name too long", [](const TempDir& d) { return d.file(std::string(300, 'n')); },
       "File name too long"},
      {"a loop of links",
       [](const TempDir& d) {
         fs::create_symlink(d.file("loop"), d.file("loop"));
         return d.file("loop/saves");
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string folder = c.folder(dir);
    RecordingLog log;
    SaveStore store(folder, &log);
    SaveRecord& rec = store.open(kApp);
    rec.setBool("stc2", true);
    rec.flush();
    EXPECT_FALSE(rec.lastFlushOk());
    EXPECT_TRUE(rec.getBool("stc2"));
    ASSERT_FALSE(log.messages().empty());
    for (const std::string& m : log.messages()) {
      EXPECT_NE(m.find(c.says), std::string::npos) << m;
      EXPECT_EQ(m.find("aside"), std::string::npos) << m;
    }
    EXPECT_EQ(log.messages().back().rfind("could not save " + folder, 0), 0u)
        << log.messages().back();
  }
}

// A writer's unfinished file carries its process number, so no two writers ever share one;
// those of writers that are gone are removed when the record is read, another's are kept.
TEST(SaveRecord, TemporaryFilesAreTheWritersOwnAndLeftoversOfTheGoneAreRemoved) {
  TempDir dir;
  std::string path = dir.file(std::string(kApp) + ".save");
  writeText(path, "pelmora-save 1\nstc2 b true\n");
  const std::string gone = path + ".tmp-999999999", old = path + ".tmp", living = path + ".tmp-1",
                    other = dir.file("other.save.tmp-999999999");
  for (const std::string& f : {gone, old, living, other}) writeText(f, "pelmora-save 1\n");
  RecordingLog log;
  SaveStore store(dir.path, &log);
  SaveRecord& rec = store.open(kApp);
  EXPECT_TRUE(rec.getBool("stc2"));
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(living));  // process 1 is alive: its write is its own
  EXPECT_TRUE(fs::exists(other));   // another record's
  rec.setInt("st3hint", 1);
  rec.flush();
  EXPECT_TRUE(rec.lastFlushOk());
  EXPECT_FALSE(fs::exists(path + ".tmp-" + std::to_string(::getpid())));
  EXPECT_EQ(readText(living), "pelmora-save 1\n");
  EXPECT_TRUE(log.messages().empty());
}

// One holder at a time, even inside one process; the second is told who holds the record, and
// the record is free again once the holder lets go.
TEST(SaveRecordLock, OneGameAtATimeOnARecord) {
  TempDir dir;
  std::string saves = dir.file("saves");  // made by the first taker
  SaveRecordLock::Outcome got;
  std::string msg;
  auto first = SaveRecordLock::take(saves, kApp, got, msg);
  ASSERT_TRUE(first);
  EXPECT_EQ(got, SaveRecordLock::Outcome::Held);
  EXPECT_TRUE(SaveRecordLock::take(saves, "another.app", got, msg));  // another record
  EXPECT_FALSE(SaveRecordLock::take(saves, kApp, got, msg));
  EXPECT_EQ(got, SaveRecordLock::Outcome::InUse);
  EXPECT_NE(msg.find(saves + "/" + kApp + ".save is in use by another game (process " +
                     std::to_string(::getpid()) + ")"),
            std::string::npos)
      << msg;
  first.reset();
  EXPECT_TRUE(SaveRecordLock::take(saves, kApp, got, msg));
  EXPECT_EQ(got, SaveRecordLock::Outcome::Held);

  // No lock where the folder cannot be made: the game is not held back for it.
  writeText(dir.file("blocker"), "x");
  EXPECT_FALSE(SaveRecordLock::take(dir.file("blocker/saves"), kApp, got, msg));
  EXPECT_EQ(got, SaveRecordLock::Outcome::Unavailable);
  EXPECT_NE(msg.find("blocker/saves"), std::string::npos) << msg;
}

// The record's folder comes from the account, never from the folder the game was started in:
// without usable variables, the home folder the system gives the account.
TEST(SaveRecord, TheDataFolderIsTheAccountsOwn) {
  std::string home = ::getpwuid(::getuid())->pw_dir;
  struct Case {
    std::optional<std::string> xdg, home;
    std::string folder;
  };
  const Case cases[] = {
      {"/data/x", "/home/y", "/data/x"},
      {std::nullopt, "/home/y", "/home/y/.local/share"},
      {"", "/home/y", "/home/y/.local/share"},
      {"relative/x", "/home/y", "/home/y/.local/share"},
      {std::nullopt, std::nullopt, home + "/.local/share"},
      {"", "", home + "/.local/share"},
      {std::nullopt, "relative", home + "/.local/share"},
  };
  auto keep = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto put = [](const char* name, const std::optional<std::string>& v) {
    if (v)
      ::setenv(name, v->c_str(), 1);
    else
      ::unsetenv(name);
  };
  const auto xdg = keep("XDG_DATA_HOME"), h = keep("HOME");
  for (const Case& c : cases) {
    put("XDG_DATA_HOME", c.xdg);
    put("HOME", c.home);
    std::string why;
    EXPECT_EQ(userDataDir(why), c.folder)
        << c.xdg.value_or("(unset)") << " " << c.home.value_or("(unset)");
  }
  put("XDG_DATA_HOME", xdg);
  put("HOME", h);
}

}  // namespace
}  // namespace pel
