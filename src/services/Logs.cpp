/*
 * Writes warnings to stderr or collects them in memory for later search, and turns raw input bytes
 * into text fit for a message. printableText walks its input and asks utf8Length at each byte from
 * 0x80 up: a nonzero length copies the whole sequence, zero escapes that one byte and moves on by
 * one.
 */
#include "services/Logs.h"

#include <algorithm>
#include <cstdio>

namespace pel {

void StderrLog::warn(std::string_view msg) {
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

namespace {

// The length of the valid UTF-8 sequence at s[i], or 0.
std::size_t utf8Length(std::string_view s, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t n;
  unsigned int cp;
  // Lead bytes 0xc0 and 0xc1 could only start overlong two-byte forms, and those above 0xf4 would
  // pass U+10FFFF.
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
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3f);
  }
  // Overlong forms are refused: e0 82 a9 decodes to 0xa9, which is below 0x800 and so needs only
  // two bytes.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;
  if (cp >= 0xd800 && cp <= 0xdfff) return 0;  // surrogates
  if (cp >= 0x80 && cp < 0xa0) return 0;       // C1 controls
  return n;
}

}  // namespace

std::string printableText(std::string_view s, std::size_t maxChars) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  std::size_t i = 0;
  // The limit counts input bytes, not output: a sequence that starts below maxChars is copied
  // whole, and an escaped byte grows to four characters.
  for (; i < s.size() && i < maxChars;) {
    unsigned char u = static_cast<unsigned char>(s[i]);
    if (u >= 0x80) {
      if (std::size_t n = utf8Length(s, i)) {
        out.append(s.substr(i, n));
        i += n;
        continue;
      }
    }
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
