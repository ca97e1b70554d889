#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Services.h"

namespace pel {

// Messages to stderr, one a line, with a "pelmora: " prefix.
class StderrLog : public Log {
 public:
  void warn(std::string_view msg) override;
};

// Keeps every message in order (headless runs and tests).
class RecordingLog : public Log {
 public:
  void warn(std::string_view msg) override;
  const std::vector<std::string>& messages() const { return messages_; }
  // True when some message contains `part`.
  bool contains(std::string_view part) const;
  // How many messages contain `part`.
  std::size_t count(std::string_view part) const;
  void clear() { messages_.clear(); }

 private:
  std::vector<std::string> messages_;
};

}  // namespace pel

namespace pel {

// Text from an input file as it can go into a message: valid UTF-8 is kept, control characters
// and bytes that are not UTF-8 are written as \xNN, and text past `maxChars` bytes is cut
// with "...".
std::string printableText(std::string_view s, std::size_t maxChars = 200);

}  // namespace pel
