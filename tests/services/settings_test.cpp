#include "services/Settings.h"

#include <gtest/gtest.h>

namespace pel {
namespace {

TEST(Settings, AnEmptyFileGivesTheDefaults) {
  std::string error;
  auto s = Settings::parse("{}", "settings.json", error);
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
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.json << "\n  gave: " << error;
  }
}

TEST(Settings, TheShippedFileLoadsAndUsesOnlyExampleDomains) {
  std::string path = std::string(PELMORA_SOURCE_DIR) + "/content/settings.json";
  std::string error;
  auto s = Settings::load(path, error);
  ASSERT_TRUE(s) << error;
  EXPECT_FALSE(s->ads.android.banner.empty());
  EXPECT_FALSE(s->ads.ios.rewarded.empty());
  EXPECT_EQ(s->web.makerHost.rfind("https://", 0), 0u);

  // Placeholders only: every address is on a reserved example domain.
  std::string product = s->web.productAddress.substr(0, s->web.productAddress.find('/'));
  for (std::string a : {s->web.makerHost, s->store.iosStore, s->store.androidStore, product}) {
    if (a.rfind("https://", 0) == 0) a = a.substr(8);
    EXPECT_TRUE(a.ends_with("example.com") || a.ends_with("example.net")) << a;
  }
}

TEST(Settings, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(Settings::load("no-such-folder/settings.json", error));
  EXPECT_EQ(error, "no-such-folder/settings.json: cannot be opened");
}

}  // namespace
}  // namespace pel
