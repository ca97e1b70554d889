/*
 * Reads one UTF-8 sequence in steps, lead byte, continuation bytes, then range checks, and raises
 * len above 1 only once all of them have passed.
 */
#include "runtime/Utf8.h"

namespace pel::utf8 {

char32_t decode(std::string_view text, std::size_t i, std::size_t& len) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  len = 1;
  if (c < 0x80) return c;
  std::size_t n;
  char32_t cp;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
    cp = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    cp = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return kReplacement;
  }
  if (i + n > text.size()) return kReplacement;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return kReplacement;
    cp = (cp << 6) | (byte(i + k) & 0x3f);
  }
  // Only the gathered bits show an overlong form: e0 9f bf gives 0x7ff, which fits in two bytes.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff))) return kReplacement;
  if (cp >= 0xd800 && cp <= 0xdfff) return kReplacement;  // surrogates
  len = n;
  return cp;
}

}  // namespace pel::utf8
