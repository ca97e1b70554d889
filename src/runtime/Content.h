#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "runtime/ClipDef.h"

namespace pel {

class ClipFactory;

// Measures texts for their boxes (the renderer's font); without one a text box is estimated.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual void measure(const std::string& text, double size, bool bold, double wrapWidth, double& w,
                       double& h) = 0;
  // The first word that laying the text out in wrapWidth would split across two lines (a word
  // wider than the line), or "" when every line breaks at a space between words.
  virtual std::string brokenWord(const std::string& /*text*/, double /*size*/, bool /*bold*/,
                                 double /*wrapWidth*/) {
    return {};
  }
};

// One row of a content table ("tables" in a clip file): its value and the file it came from.
struct TableRow {
  nlohmann::json value;
  std::string file;
};
using Table = std::map<std::string, TableRow, std::less<>>;

// All authored clip classes, graphics and sounds of the game.
struct Content {
  std::string dir;
  std::map<std::string, ClipDef, std::less<>> defs;
  std::vector<Graphic> graphics;
  std::map<std::string, std::string, std::less<>> sounds;   // effect name → file under dir
  std::map<std::string, std::string, std::less<>> palette;  // style colour name → "#rrggbb"
  std::string font;      // font file name, found among the system's fonts by the program
  std::string boldFont;  // the bold weight's file; empty: the regular font, emboldened
  std::string music = "bgm.mp3";
  // Named tables of rows by key, e.g. "stages" (one row per built stage) and "items".
  std::map<std::string, Table, std::less<>> tables;

  const ClipDef* def(std::string_view name) const {
    auto it = defs.find(name);
    return it == defs.end() ? nullptr : &it->second;
  }
  const TableRow* row(std::string_view table, std::string_view key) const {
    auto t = tables.find(table);
    if (t == tables.end()) return nullptr;
    auto r = t->second.find(key);
    return r == t->second.end() ? nullptr : &r->second;
  }
};

// Reads every *.json file under dir/clips plus dir/sounds.json and dir/style.json, and checks
// them: an unknown class or behaviour, a frame or label out of range, a missing picture or
// sound, a malformed file, or params that a behaviour's check refuses give one message naming
// file, clip and field.
std::optional<Content> loadContent(const std::string& dir, const ClipFactory& factory,
                                   TextMeasurer* measurer, std::string& error);

// The font files that dir/style.json names (regular, bold), for measuring texts while the
// content loads. A missing or broken style gives the defaults; loading it reports the fault.
struct StyleFonts {
  std::string regular, bold;
};
StyleFonts styleFonts(const std::string& dir);

}  // namespace pel
