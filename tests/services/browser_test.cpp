/*
 * Feeds a list of addresses to the browser service and checks which it opens, which it refuses and
 * what it logs.
 */
#include <gtest/gtest.h>

#include "services/Logs.h"
#include "services/SystemBrowser.h"

namespace pel {
namespace {

TEST(SystemBrowser, OpensOnlyPlainHttpAndHttpsAddresses) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme may be in capitals, but it must be there and a host must follow it. Spaces, tabs
  // and line breaks are refused wherever they stand in the address.
  const Case cases[] = {
      {"https://www.example.com/ad/more.html", true},
      {"http://www.example.com", true},
      {"HTTPS://WWW.EXAMPLE.COM/?q=1&r=2", true},
      {"https://apps.example.com/app/id100;rm -rf", false},  // a space
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"https://www.example.com/a b", false},
      {"https://www.example.com/\nx", false},
      {"https://www.example.com/\tx", false},
      {"https://", false},
      {"https:///path", false},
      {"www.example.com", false},
      {"", false},
  };
  RecordingLog log;
  SystemBrowser browser(&log, false);
  std::vector<std::string> opened, refused;
  for (const Case& c : cases) {
    browser.open(c.url, "_blank");
    (c.opened ? opened : refused).push_back(c.url);
  }
  // Both lists must match in content and order, with each address kept exactly as given.
  EXPECT_EQ(browser.opened(), opened);
  EXPECT_EQ(browser.refused(), refused);
  // One message for each refusal, twelve here, with no merging of repeats.
  EXPECT_EQ(log.count("browser: refused"), refused.size());
  // Control characters are shown escaped in the message, never raw.
  EXPECT_TRUE(log.contains("https://www.example.com/\\x0ax"));
}

}  // namespace
}  // namespace pel
