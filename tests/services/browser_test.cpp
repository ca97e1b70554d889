/*
 * Feeds a table of addresses to one SystemBrowser and checks which it opens, which it refuses and
 * what it logs about the refused ones.
 */
#include <gtest/gtest.h>

#include "services/Logs.h"
#include "services/SystemBrowser.h"

namespace pel {
namespace {

// The accepted rows mark out the limits: a scheme in capitals, a port, a query straight after the
// host, and numeric hosts, with IPv6 in brackets. Next to them stand near misses: 8443 is a valid
// port but 0 and 99999 are not, and %20 is a whole escape but %4 is cut short.
TEST(SystemBrowser, OpensOnlyPlainHttpAndHttpsAddresses) {
  struct Case {
    const char* url;
    bool opened;
  };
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
      {"https://play.example.net/store/apps/developer?id=Example%20Games", true},
      {"https://www.example.com:8443/a/b.html?x=1#top", true},
      {"https://www.example.com?q=1", true},
      {"http://192.0.2.7/", true},
      {"http://[2001:db8::1]:8080/", true},
      {"https://x/$(touch${IFS}/tmp/p)", false},  // what a shell would run
      {"https://x/`touch /tmp/p`", false},
      {"https://x/'a'", false},
      {"https://x/a;b", false},
      {"https://@", false},  // no host
      {"https://@www.example.com/", false},
      {"https://user:pw@www.example.com/", false},  // no user name or password
      {"https://www.example.com/\xe2\x80\xae"
       "gpj.exe",
       false},  // a right-to-left mark
      {"https://www.exämple.com/", false},
      {"https://www.example.com:0/", false},
      {"https://www.example.com:99999/", false},
      {"https://www.example.com:/", false},
      {"https://www..example.com/", false},
      {"https://-www.example.com/", false},
      {"https://www_example.com/", false},
      {"https://www.example.com/%zz", false},
      {"https://www.example.com/%4", false},
      {"https://www.example.com/#a#b", false},
      {"https://www.example.com/<script>", false},
  };
  RecordingLog log;
  SystemBrowser browser(&log, false);
  // Filled in table order from the expected flag. Comparing vectors checks order as well as
  // content, so the browser has to keep each address exactly as it was given, capitals included.
  std::vector<std::string> opened, refused;
  for (const Case& c : cases) {
    browser.open(c.url, "_blank");
    (c.opened ? opened : refused).push_back(c.url);
  }
  EXPECT_EQ(browser.opened(), opened);
  EXPECT_EQ(browser.refused(), refused);
  // One message for each refused address, and none for an opened one.
  EXPECT_EQ(log.count("browser: refused"), refused.size());
  // Control characters are shown escaped in the message, never raw.
  EXPECT_TRUE(log.contains("https://www.example.com/\\x0ax"));
}

}  // namespace
}  // namespace pel
