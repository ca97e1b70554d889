/*
 * Checks how JSON settings are turned into a Settings value and how bad input is refused.
 * Settings::parse takes the text and a file name to use in messages, while Settings::load takes a
 * path and also checks what kind of file it is and how large. Both give an empty result on failure
 * and fill in the error string, which starts with the file and, for a bad field, goes on with its
 * dotted path. Most refusals are therefore tested as tables of input and expected message start.
 */
#include "services/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace pel {
namespace {

TEST(Settings, AnEmptyFileGivesTheDefaults) {
  std::string error;
  auto s = Settings::parse("{}", "settings.json", error);
  // This has to be an ASSERT: the lines below dereference the result, which is empty when parsing
  // fails.
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->fps, 30);
  EXPECT_EQ(s->ads.loadFrames, 20);
  EXPECT_TRUE(s->ads.fill);
  EXPECT_EQ(s->ads.videoFrames, 150);
  EXPECT_EQ(s->web.promoPathIos, "/ad/ios/pelmora/cm1.html");
  EXPECT_EQ(s->web.promoPathAndroid, "/ad/android/pelmora/cm1.html");
  EXPECT_EQ(s->device.os, Os::Android);
  EXPECT_EQ(s->device.manufacturer, "Generic");
  EXPECT_EQ(s->device.applicationId, "jp.example.pelmora");
  EXPECT_EQ(s->webview.simulate, Settings::WebSimulate::Error);
}

TEST(Settings, ReadsNestedFields) {
  std::string error;
  // Objects may be partial, as with siblingB here, which gives one field only. The values differ
  // from the defaults, so a field that was skipped would show.
  auto s = Settings::parse(R"({"fps": 60, "ads": {"ios": {"banner": "b1"}, "fill": false},
      "store": {"siblingB": {"androidPackage": "net.example.b"}},
      "device": {"os": "ios"}, "webview": {"simulate": "complete"}})",
                           "settings.json", error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->fps, 60);
  EXPECT_EQ(s->ads.ios.banner, "b1");
  EXPECT_FALSE(s->ads.fill);
  EXPECT_EQ(s->store.siblingB.androidPackage, "net.example.b");
  EXPECT_EQ(s->device.os, Os::Ios);
  EXPECT_EQ(s->webview.simulate, Settings::WebSimulate::Complete);
}

TEST(Settings, ABadFieldIsNamedWithTheFile) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Each message is only the start of the expected error. The fps cases 0 and 241 lie just outside
  // the range 1 to 240, and "30" shows that a string is not converted to a number. The unknown
  // field "fil" must be refused, or a misspelt "fill" would silently leave the default of true. An
  // error in the outermost value has no field path, so it is reported as "(top level)".
  const Case cases[] = {
      {R"({"ads": {"android": {"banner": 5}}})",
       "settings.json: ads.android.banner: expected a string"},
      {R"({"fps": 0})", "settings.json: fps: expected a number from 1 to 240, got 0"},
      {R"({"fps": 241})", "settings.json: fps: expected a number from 1 to 240"},
      {R"({"fps": "30"})", "settings.json: fps: expected a whole number"},
      {R"({"ads": {"loadFrames": 2.5}})", "settings.json: ads.loadFrames: expected a whole"},
      {R"({"ads": {"fill": "yes"}})", "settings.json: ads.fill: expected true or false"},
      {R"({"web": {"makerHost": "http://www.example.com"}})",
       "settings.json: web.makerHost: expected an https address"},
      {R"({"web": {"makerHost": "https://www.example.com/"}})",
       "settings.json: web.makerHost: expected no \"/\" at the end"},
      {R"({"web": {"promoPathIos": "ad/ios.html"}})", "settings.json: web.promoPathIos:"},
      {R"({"web": {"productAddress": "https://www.example.com/p"}})",
       "settings.json: web.productAddress: expected an address without a scheme"},
      {R"({"store": {"androidStore": "play.example.com"}})", "settings.json: store.androidStore:"},
      {R"({"store": {"siblingA": []}})", "settings.json: store.siblingA: expected an object"},
      {R"({"device": {"os": "windows"}})", "settings.json: device.os: expected \"android\""},
      {R"({"device": {"applicationId": ""}})", "settings.json: device.applicationId:"},
      {R"({"webview": {"simulate": "maybe"}})", "settings.json: webview.simulate:"},
      {R"({"ads": {"fil": true}})", "settings.json: ads.fil: unknown field"},
      {R"([1, 2])", "settings.json: (top level): expected an object"},
      {R"({"fps": 30,)", "settings.json: parse error at line 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Settings::parse(c.json, "settings.json", error)) << c.json;
    // Searching backwards from position 0 can match only at position 0, so this tests that the
    // error starts with the message.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.json << "\n  gave: " << error;
  }
}

TEST(Settings, NumbersThatNoFieldCanHoldAreRefusedNamingTheField) {
  struct Case {
    const char* json;
    const char* message;
  };
  // 1e309 is beyond the largest double, about 1.8e308. 18446744073709551615 is the largest
  // unsigned 64-bit number and would turn into -1 if read as signed, so the message must show it
  // as written. 9223372036854775808 is one above the signed maximum, and its negative is the
  // signed minimum, whose low 32 bits are all zero. The last case puts a byte that UTF-8 never
  // uses at column 30; the message shows it escaped.
  const Case cases[] = {
      {R"({"fps": 1e309})", "settings.json: fps: expected a number in range"},
      {R"({"ads": {"loadFrames": -1e400}})",
       "settings.json: ads.loadFrames: expected a number in range"},
      {R"({"fps": 18446744073709551615})",
       "settings.json: fps: expected a number from 1 to 240, got 18446744073709551615"},
      {R"({"fps": 9223372036854775808})", "settings.json: fps: expected a number from 1 to 240"},
      {R"({"fps": -9223372036854775808})", "settings.json: fps: expected a number from 1 to 240"},
      {"{\"device\": {\"manufacturer\": \"\xff\xfe\"}}",
       "settings.json: parse error at line 1, column 30: syntax error while parsing value - "
       "invalid string: ill-formed UTF-8 byte; "
       "last read: '\"\\xff'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Settings::parse(c.json, "settings.json", error)) << c.json;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.json << "\n  gave: " << error;
  }
}

// Every address and store field is checked by the form that the settings document gives it.
TEST(Settings, AddressesAndStoreIdsMustHaveTheirDocumentedForm) {
  struct Case {
    const char* field;  // dotted path
    const char* value;
    bool ok;
  };
  const Case cases[] = {
      {"web.makerHost", "https://www.example.com", true},
      {"web.makerHost", "https://a-b.example.com", true},
      {"web.makerHost", "https:///x", false},
      {"web.makerHost", "https://", false},
      {"web.makerHost", "https://www.example.com/path", false},
      {"web.makerHost", "https://www.example.com#", false},
      {"web.makerHost", "https://www.example.com?x=", false},
      {"web.makerHost", "https://user:pw@evil.example", false},
      {"web.makerHost", "https://www.example.com:8443", false},
      {"web.makerHost", "https://-bad.example.com", false},
      {"web.makerHost", "https://www..example.com", false},
      {"web.makerHost", "HTTPS://www.example.com", false},
      {"store.iosStore", "https://apps.example.com", true},
      {"store.iosStore", "https://apps.example.com\\@evil", false},
      {"store.androidStore", "https://play.example.net/", false},
      {"web.promoPathIos", "/ad/ios/pelmora/cm1.html", true},
      {"web.promoPathIos", "/a%20b/c.html", true},
      {"web.promoPathIos", "/a/../b.html", false},
      {"web.promoPathIos", "//evil.example/x", false},
      {"web.promoPathIos", "/x.html?y=1", false},
      {"web.promoPathAndroid", "/x.html#top", false},
      {"web.promoPathAndroid", "/a%2", false},
      {"web.promoPathAndroid", "/a b", false},
      {"web.productAddress", "www.example.com/pelmora", true},
      {"web.productAddress", "www.example.com", true},
      {"web.productAddress", "https://www.example.com/p", false},
      {"web.productAddress", "user@www.example.com/p", false},
      {"web.productAddress", "www.example.com/p?x=1", false},
      {"web.productAddress", "/pelmora", false},
      {"store.siblingA.iosId", "id1000000001", true},
      {"store.siblingA.iosId", "1000000001", true},
      {"store.siblingA.iosId", "../../evil", false},
      {"store.siblingB.iosId", "id?x=1#", false},
      {"store.siblingB.iosId", "x y", false},
      {"store.siblingB.iosId", "id", false},
      {"store.siblingA.androidPackage", "net.example.siblinga", true},
      {"store.siblingA.androidPackage", "net.example_2.a1", true},
      {"store.siblingA.androidPackage", "../../evil", false},
      {"store.siblingB.androidPackage", "id?x=1#", false},
      {"store.siblingB.androidPackage", "x y", false},
      {"store.siblingB.androidPackage", "single", false},
      {"store.appPackage", "jp.example.pelmora", true},
      {"store.appPackage", "jp..pelmora", false},
      {"store.appPackage", "jp.1example", false},
      {"store.developerNumber", "1000000000", true},
      {"store.developerNumber", "id1000000000", false},
      {"store.developerNumber", "1/../2", false},
      {"store.developerName", "Example Games", true},
      {"store.developerName", "Ex\tample", false},
  };
  for (const Case& c : cases) {
    // {"a": {"b": {"c": value}}} for the field "a.b.c"
    std::string field = c.field, open, close;
    // Opens one object for each part of the path. For "store.siblingA.iosId" the dots are at 5 and
    // 14, so the parts start at 0, 6 and 15, and close ends up as three braces.
    for (std::size_t start = 0;;) {
      std::size_t dot = field.find('.', start);
      // On the last part dot is npos, which makes the length huge; substr cuts it at the end of
      // the string, so the whole remainder is taken.
      open += "{\"" + field.substr(start, dot - start) + "\": ";
      close += "}";
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    std::string value = c.value, quoted;
    // The value must reach the field's own check, so it has to be valid JSON first. A lone
    // backslash before "@" or a raw tab inside a string would be a parse error instead, and the
    // error would not name the field.
    for (char ch : value) {
      if (ch == '\\' || ch == '"') quoted += '\\';
      if (ch == '\t') {
        quoted += "\\t";
        continue;
      }
      quoted += ch;
    }
    std::string text = open + "\"" + quoted + "\"" + close;
    std::string error;
    auto s = Settings::parse(text, "settings.json", error);
    if (c.ok) {
      EXPECT_TRUE(s) << text << "\n  gave: " << error;
    } else {
      EXPECT_FALSE(s) << text;
      // Requiring the field's path and "expected" proves that the field's check refused the value,
      // not the JSON parser.
      EXPECT_EQ(error.rfind(std::string("settings.json: ") + c.field + ": expected", 0), 0u)
          << text << "\n  gave: " << error;
    }
  }
}

TEST(Settings, OnlyAPlainFileIsRead) {
  // The process id keeps test runs that share the temporary folder apart; mkfifo below would fail
  // if the pipe already existed.
  std::string dir = ::testing::TempDir() + "pelmora-settings-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::string fifo = dir + "/fifo.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  // A named pipe with no writer would block an ordinary open for ever.
  EXPECT_FALSE(Settings::load(fifo, error));
  EXPECT_EQ(error, fifo + ": is a named pipe, not a file");
  EXPECT_FALSE(Settings::load(dir, error));
  EXPECT_EQ(error, dir + ": is a folder, not a file");
  std::string big = dir + "/big.json";
  {
    // The stream's scope ends before the load, so that the whole file has been written out when
    // its size is checked.
    std::ofstream out(big);
    // The padding is plain white space, so the JSON is valid and only its size can be refused. The
    // opening text has 10 characters and the brace 1, which with 1048576 spaces gives the 1048587
    // bytes named in the error.
    out << "{\"fps\": 30" << std::string(Settings::kMaxBytes, ' ') << "}";
  }
  EXPECT_FALSE(Settings::load(big, error));
  EXPECT_EQ(error.rfind(big + ": is 1048587 bytes, more than the 1048576", 0), 0u) << error;
  std::filesystem::remove_all(dir);
}

TEST(Settings, TheShippedFileLoadsAndUsesOnlyExampleDomains) {
  // The source folder comes from the build, so the test does not depend on the directory it is run
  // from.
  std::string path = std::string(PELMORA_SOURCE_DIR) + "/content/settings.json";
  std::string error;
  auto s = Settings::load(path, error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->ads.android.banner.empty());
  EXPECT_FALSE(s->ads.ios.rewarded.empty());
  EXPECT_EQ(s->web.makerHost.rfind("https://", 0), 0u);

  // Placeholders only: every address is on a reserved example domain.
  std::string product = s->web.productAddress.substr(0, s->web.productAddress.find('/'));
  // Each address is copied, because the loop body shortens it.
  for (std::string a : {s->web.makerHost, s->store.iosStore, s->store.androidStore, product}) {
    if (a.rfind("https://", 0) == 0) a = a.substr(8);
    EXPECT_TRUE(a.ends_with("example.com") || a.ends_with("example.net")) << a;
  }
}

TEST(Settings, AMissingFileIsNamed) {
  std::string error;
  // The folder is missing too, and the error still gives the path exactly as it was passed in.
  EXPECT_FALSE(Settings::load("no-such-folder/settings.json", error));
  EXPECT_EQ(error, "no-such-folder/settings.json: cannot be opened");
}

}  // namespace
}  // namespace pel
