#pragma once

#include <optional>
#include <string>

#include "runtime/GameSettings.h"

namespace pel {

// The game's settings, read from content/settings.json. Every field has a default; a field
// that is present must have the right type and range. docs/settings.md describes each one.
class Settings : public GameSettings {
 public:
  // A settings file larger than this is refused (the shipped one is under 2 KiB).
  static constexpr std::size_t kMaxBytes = 1 << 20;

  // Reads a settings file. On failure `error` names the file and the field, e.g.
  // "settings.json: ads.android.banner: expected a string".
  static std::optional<Settings> load(const std::string& path, std::string& error);
  // The same from JSON text; `name` is used in messages.
  static std::optional<Settings> parse(const std::string& text, const std::string& name,
                                       std::string& error);
};

}  // namespace pel
