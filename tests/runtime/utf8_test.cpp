// The one UTF-8 decoder that text layout and messages share.
#include "runtime/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace pel {
namespace {

TEST(Utf8, DecodesWellFormedCharactersAndStepsOverBadBytesOneByOne) {
  struct Case {
    const char* what;
    std::string text;
    char32_t cp;
    std::size_t len;
  };
  const char32_t bad = utf8::kReplacement;
  // len is the number of bytes to step over. A bad sequence counts as one byte whatever length its
  // lead byte announces, so after the \xe3 of "\xe3x\x9a" the x can still be read as itself. A
  // real U+FFFD gives the same code point as an error and differs from it by its length of 3.
  const Case cases[] = {
      {"ascii", "a", U'a', 1},
      {"two bytes", "\xc3\xa9", U'é', 2},
      {"three bytes", "\xe3\x83\x9a", U'ペ', 3},
      {"four bytes", "\xf0\x9f\x90\xb1", U'\U0001F431', 4},
      {"the replacement character itself", "\xef\xbf\xbd", bad, 3},
      {"a stray continuation byte", "\x80x", bad, 1},
      {"cut short", "\xe3\x83", bad, 1},
      {"a continuation missing in the middle", "\xe3x\x9a", bad, 1},
      {"overlong two bytes", "\xc0\xaf", bad, 1},
      {"overlong three bytes", "\xe0\x80\xaf", bad, 1},
      {"overlong four bytes", "\xf0\x80\x80\xaf", bad, 1},
      {"a surrogate", "\xed\xa0\x80", bad, 1},
      {"past U+10FFFF", "\xf4\x90\x80\x80", bad, 1},
      {"no lead byte at all", "\xff", bad, 1},
  };
  for (const Case& c : cases) {
    // 99 matches no case, so a decode that left len unset would be caught.
    std::size_t len = 99;
    EXPECT_EQ(utf8::decode(c.text, 0, len), c.cp) << c.what;
    EXPECT_EQ(len, c.len) << c.what;
  }
  // In the middle of a text, reading stops at its end.
  std::size_t len = 0;
  EXPECT_EQ(utf8::decode(std::string("ab\xe3\x83\x9a", 5), 2, len), U'ペ');
  EXPECT_EQ(len, 3u);
  // The view ends after two of the character's three bytes, so the \x9a behind it in memory must
  // not be read.
  EXPECT_EQ(utf8::decode(std::string_view("ab\xe3\x83\x9a", 4), 2, len), bad);
  EXPECT_EQ(len, 1u);
}

}  // namespace
}  // namespace pel
