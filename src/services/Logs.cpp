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
