#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "services/Logs.h"
#include "services/SaveRecord.h"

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.file(std::string(kApp) + ".save");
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

}  // namespace
}  // namespace pel
