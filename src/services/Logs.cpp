/*
 * Writes or stores log messages, and makes untrusted text fit to stand in one.
 */
#include "services/Logs.h"

#include <algorithm>
#include <cstdio>

#include "runtime/Utf8.h"

namespace pel {

void StderrLog::warn(std::string_view msg) {
  // The precision bounds the output, since a string_view need not end in a null byte.
  std::fprintf(stderr, "pelmora: %.*s\n", static_cast<int>(msg.size()), msg.data());
  std::fflush(stderr);
}

void RecordingLog::warn(std::string_view msg) {
  messages_.emplace_back(msg);
}

bool RecordingLog::contains(std::string_view part) const {
  return count(part) > 0;
}

std::size_t RecordingLog::count(std::string_view part) const {
  return static_cast<std::size_t>(
      std::count_if(messages_.begin(), messages_.end(),
                    [&](const std::string& m) { return m.find(part) != std::string::npos; }));
}

}  // namespace pel

namespace pel {

// The limit is tested only where a character starts, so a multi-byte one that begins before it is
// kept whole, and escapes can make the result longer than `maxChars`.
std::string printableText(std::string_view s, std::size_t maxChars) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  for (; i < s.size() && i < maxChars;) {
    unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x80) {
      std::size_t n = 1;
      const char32_t c = utf8::decode(s, i, n);
      if (n > 1 && !(c >= 0x80 && c < 0xa0)) {  // C1 controls are written as bytes
        out.append(s.substr(i, n));
        i += n;
        continue;
      }
    }
    // Byte 0x1b becomes \x1b: the high half 1 and the low half 11 each pick a digit from `hex`.
    if (u < 0x20 || u >= 0x7f) {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += static_cast<char>(u);
    }
    ++i;
  }
  if (i < s.size()) out += "...";
  return out;
}

}  // namespace pel
