/*
 * Turns a content folder's JSON (style, sounds, clip classes) into one Content value, or into a
 * single error text naming file, place and reason. loadContent drives a Loader through stages:
 * style and sounds, the clip files in sorted order, the families built on tables, then checks over
 * the whole. The order matters: colours are looked up in the palette while spans are read, table
 * rows may come from a later file, and class references can be judged only once the classes are
 * all there. Families and repeated spans are expanded by substituting "${...}" in the JSON, so
 * each copy is then read like one written by hand. The first failure ends the load, and its
 * message takes the file name from the Loader's current state.
 */
#include "runtime/Content.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "runtime/ClipFactory.h"

namespace pel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The game's font when the style names none.
constexpr const char* kDefaultFont = "BIZUDGothic-Regular.ttf";

// A failure while reading one content file; `where` names the clip and field.
struct ContentError {
  std::string where;
  std::string what;
};

// Throws instead of returning a status, so a reader can stop from any depth of recursion.
// ContentError does not derive from std::exception; the handlers for library exceptions therefore
// let it through to its own. [[noreturn]] lets functions that return a value, such as readEase,
// end in a call to this.
[[noreturn]] void fail(std::string where, std::string what) {
  throw ContentError{std::move(where), std::move(what)};
}

// "${k}", "${k+1}", "${k - 1}" inside strings, for families and repeated spans; a family's
// "each" entries may also give texts ("${label}"). A variable's name is ASCII letters, digits
// and "_", not starting with a digit; spaces may follow the name and stand around the sign. A
// reference to a name that is not a variable here stays as it is (an outer family leaves a
// span's "${k}" to its foreach).
using Vars = std::map<std::string, json, std::less<>>;

// Where in a definition a value sits, rendered only for a message: the root names the clip
// (or span) and the separator before the first field ("clip Btn3: layers[0][2].text").
struct JsonPath {
  // Each step points at the one above it, which normally lives in a caller's stack frame, and
  // `key` and `where` only refer to text held elsewhere. A path is therefore good only while the
  // calls that built it are running; it is cheap to make on every step because no string is built.
  const JsonPath* up = nullptr;
  std::string_view key;                // an object member, or
  std::size_t index = 0;               // an array element when key is empty
  const std::string* where = nullptr;  // the root only
  const char* sep = ": ";              // the root only
  static JsonPath root(const std::string& where, const char* sep = ": ") {
    JsonPath p;
    p.where = &where;
    p.sep = sep;
    return p;
  }
  JsonPath member(std::string_view k) const {
    JsonPath p;
    p.up = this;
    p.key = k;
    return p;
  }
  JsonPath element(std::size_t i) const {
    JsonPath p;
    p.up = this;
    p.index = i;
    return p;
  }
  // Walks up to the root collecting the steps, then writes them in reverse. The root's separator
  // serves only before the first step; after that a member is joined by "." and an element is
  // written as "[i]".
  std::string str() const {
    std::vector<const JsonPath*> chain;
    const JsonPath* root = this;
    for (; root->up; root = root->up) chain.push_back(root);
    std::string out = root->where ? *root->where : std::string();
    const char* sep = root->sep;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if ((*it)->key.empty()) {
        out += "[" + std::to_string((*it)->index) + "]";
      } else {
        out += sep;
        out += (*it)->key;
      }
      sep = ".";
    }
    return out;
  }
};

// `name` and `digits` are views into the scanned text, so a Ref must not outlive it. For "${k -
// 1}" at position 0: begin 0, end 8 (one past the brace), name "k", sign '-', digits "1".
struct Ref {
  std::size_t begin = 0, end = 0;  // the whole "${...}"
  std::string_view name;
  char sign = 0;  // '+', '-' or 0 for none
  std::string_view digits;
};

// Compares bytes directly: the locale plays no part, and a byte of a multi-byte UTF-8 character
// never counts as a space, a digit or a letter of a name.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The reference that starts at s[i], when "${" there opens a well-formed one.
std::optional<Ref> refAt(std::string_view s, std::size_t i) {
  if (s.compare(i, 2, "${") != 0) return std::nullopt;
  std::size_t p = i + 2;
  if (p >= s.size() || !isNameStart(s[p])) return std::nullopt;
  Ref r;
  r.begin = i;
  const std::size_t name = p;
  while (p < s.size() && (isNameStart(s[p]) || isDigit(s[p]))) ++p;
  r.name = s.substr(name, p - name);
  while (p < s.size() && isSpace(s[p])) ++p;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    r.sign = s[p++];
    while (p < s.size() && isSpace(s[p])) ++p;
    const std::size_t digits = p;
    while (p < s.size() && isDigit(s[p])) ++p;
    // A sign needs at least one digit after it, so "${k+}" is no reference and stays in the text
    // as written.
    if (p == digits) return std::nullopt;
    r.digits = s.substr(digits, p - digits);
  }
  if (p >= s.size() || s[p] != '}') return std::nullopt;
  r.end = p + 1;
  return r;
}

// What one reference stands for: the variable as it is, or for "${k+N}" the number k + N,
// which must be a whole number inside the range of an int.
json refValue(const Ref& r, const json& v, std::string_view text, const JsonPath& at) {
  // A plain "${k}" may hold a value of whatever type, lists included; the whole-number and range
  // rules apply only where there is arithmetic to do.
  if (!r.sign) return v;
  auto refused = [&](const std::string& why) {
    fail(at.str(), "\"" + std::string(text.substr(r.begin, r.end - r.begin)) + "\": " + why);
  };
  if (!v.is_number_integer()) refused(std::string(r.name) + " is not a whole number");
  constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // Tested while still unsigned: a value above the signed 64-bit range would turn negative in the
  // conversion to long long and could slip past the range test below.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi))
    refused("number out of range");
  long long n = v.get<long long>(), offset = 0;
  // The range is tested after each digit, so a very long run of digits is refused before `offset`
  // can overflow. With k = 3, "${k - 1}" gives offset 1 and the result 2.
  for (char c : r.digits) {
    offset = offset * 10 + (c - '0');
    if (offset > hi) refused("number out of range");
  }
  n += r.sign == '+' ? offset : -offset;
  if (n < lo || n > hi) refused("number out of range");
  return static_cast<int>(n);
}

// Copies the text between references and puts each value in its place: "Btn${k+1}" with k = 2
// gives "Btn3". Inserted text is not scanned again, so a value that itself contains "${" is not
// expanded.
std::string substitute(std::string_view s, const Vars& vars, const JsonPath& at) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = s.find("${"); i != std::string_view::npos; i = s.find("${", i + 1)) {
    auto r = refAt(s, i);
    if (!r) continue;
    auto v = vars.find(r->name);
    if (v == vars.end()) {
      // An unknown name is stepped over whole but not marked as copied, so the reference goes out
      // unchanged with the next stretch of text.
      i = r->end - 1;
      continue;
    }
    json value = refValue(*r, v->second, s, at);
    out.append(s, copied, r->begin - copied);
    // A string goes in without quotes; other values go in as their JSON text, so a number 7 adds
    // "7".
    if (value.is_string())
      out += value.get_ref<const std::string&>();
    else
      out += value.dump();
    copied = r->end;
    i = r->end - 1;
  }
  // Nothing was replaced: `copied` moves only past a replaced reference, whose end is always above
  // 0.
  if (copied == 0) return std::string(s);
  out.append(s, copied);
  return out;
}

// Substitutes in every string of a definition. A string that is exactly one reference takes
// the variable's value as it is (a number, a list), or for "${k+N}" the number; every other
// string stays a string.
json substituteAll(const json& j, const Vars& vars, const JsonPath& at) {
  if (vars.empty()) return j;
  if (j.is_string()) {
    std::string_view s = j.get_ref<const std::string&>();
    if (s.find("${") == std::string_view::npos) return j;
    // The reference must fill the string from first to last character to keep the variable's type.
    // With n = 7, "${n}" becomes the number 7, which a frame or coordinate field accepts, while
    // "${n} " becomes the string "7 ".
    if (auto r = refAt(s, 0); r && r->end == s.size())
      if (auto v = vars.find(r->name); v != vars.end()) return refValue(*r, v->second, s, at);
    return substitute(s, vars, at);
  }
  if (j.is_array()) {
    json a = json::array();
    for (std::size_t i = 0; i < j.size(); ++i)
      a.push_back(substituteAll(j[i], vars, at.element(i)));
    return a;
  }
  if (j.is_object()) {
    json o = json::object();
    // Member names are substituted as well as values, so a family can vary which params or labels
    // it writes. Two names that become equal leave one member.
    for (auto& [k, v] : j.items()) {
      JsonPath here = at.member(k);
      o[substitute(k, vars, here)] = substituteAll(v, vars, here);
    }
    return o;
  }
  return j;
}

// Deeper than any clip definition goes (the deepest shipped file nests 17 levels). Every later
// step walks a value by recursion, so a deeper one is refused while it is being read.
constexpr int kMaxNesting = 64;

// Reads a whole JSON text, refusing nesting past kMaxNesting with the field where it happens
// ("clips.Btn.frames"). The parser keeps its own stack and the value's destructor flattens it,
// so nothing recurses before the refusal.
json parseNested(std::istream& in) {
  // One object or array still open: the index of the element now being read for an array, the last
  // key seen for an object.
  struct Level {
    bool array = false;
    std::size_t index = 0;
    std::string key;
  };
  std::vector<Level> at;
  auto field = [&at] {
    std::string out;
    // Array levels below the last object member are left out, so too many brackets inside "frames"
    // are reported as "clips.Btn.frames" without a tail of indexes. If only arrays are open,
    // nothing is named and the result is "(top)".
    std::size_t named = 0;  // levels up to the last object member: the field itself
    for (std::size_t i = 0; i < at.size(); ++i)
      if (!at[i].array) named = i + 1;
    constexpr std::size_t kShown = 8;
    for (std::size_t i = 0; i < named; ++i) {
      // Shortens long paths to the first eight levels, an ellipsis and the last level. With 10
      // named levels, level 8 (counted from 0) is dropped and `i` becomes 8, so the loop goes on
      // with level 9. With 9 levels nothing would be saved, and all are shown.
      if (i == kShown && named > kShown + 1) {
        out += ".…";
        i = named - 2;
        continue;
      }
      if (at[i].array) {
        out += "[" + std::to_string(at[i].index) + "]";
      } else {
        if (!out.empty()) out += ".";
        out += at[i].key;
      }
    }
    return out.empty() ? std::string("(top)") : out;
  };
  auto track = [&](int depth, json::parse_event_t ev, json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // The parser reports depth 0 for the outermost container, so 64 levels pass and the start
        // of the 65th is refused, before it is pushed.
        if (depth >= kMaxNesting)
          fail(field(), "nested more than " + std::to_string(kMaxNesting) + " levels deep");
        at.push_back({ev == json::parse_event_t::array_start, 0, {}});
        break;
      case json::parse_event_t::key:
        if (!at.empty()) at.back().key = parsed.is_string() ? parsed.get<std::string>() : "?";
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!at.empty()) at.pop_back();
        // A closed object or array was itself one element of whatever holds it, so it moves the
        // enclosing array's index on just as a plain value does. The pop must come first, or the
        // index of the closed level would be counted.
        [[fallthrough]];
      case json::parse_event_t::value:
        if (!at.empty() && at.back().array) ++at.back().index;
        break;
    }
    // True keeps each parsed value; this callback only watches and never filters.
    return true;
  };
  return json::parse(in, track);
}

struct Range {
  std::string var;
  int from = 0, to = -1;
};

// A range whose `from` lies above `to` is accepted; the callers' loops then run zero times and
// make no member or span.
Range readRange(const json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("var") || !j.contains("from") || !j.contains("to") ||
      !j["var"].is_string() || !j["from"].is_number_integer() || !j["to"].is_number_integer())
    fail(where, "expected {\"var\": name, \"from\": int, \"to\": int}");
  return Range{j["var"].get<std::string>(), j["from"].get<int>(), j["to"].get<int>()};
}

// An absent field gives the fallback, but a field of the wrong type, null included, is an error
// and does not fall back. The two readers below follow the same rule.
double num(const json& o, const char* key, double fallback, const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number()) fail(where + "." + key, "expected a number");
  return it->get<double>();
}

std::string str(const json& o, const char* key, const std::string& fallback,
                const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_string()) fail(where + "." + key, "expected a string");
  return it->get<std::string>();
}

bool boolean(const json& o, const char* key, bool fallback, const std::string& where) {
  auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_boolean()) fail(where + "." + key, "expected true or false");
  return it->get<bool>();
}

// No ease written and "none" mean the same. A keyframe does not inherit the ease of the one before
// it.
Ease readEase(const std::string& s, const std::string& where) {
  if (s.empty() || s == "none") return Ease::None;
  if (s == "linear") return Ease::Linear;
  if (s == "in") return Ease::In;
  if (s == "out") return Ease::Out;
  if (s == "inout") return Ease::InOut;
  fail(where, "unknown ease \"" + s + "\" (none, linear, in, out, inout)");
}

// Width and height of an SVG file from its root element.
bool svgSize(const fs::path& p, double& w, double& h) {
  std::ifstream in(p);
  if (!in) return false;
  // Only the first 4096 bytes are searched, so the whole opening <svg ...> tag must end within
  // them; otherwise the size counts as unreadable and the span has to give w and h. A shorter file
  // is cut to what was really read.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::smatch m;
  static const std::regex svgTag(R"(<svg\b[^>]*>)");
  if (!std::regex_search(head, m, svgTag)) return false;
  std::string tag = m.str();
  static const std::regex wRe(R"(\bwidth\s*=\s*"([0-9.]+))"), hRe(R"(\bheight\s*=\s*"([0-9.]+))"),
      vbRe(R"(\bviewBox\s*=\s*"\s*[-0-9.]+[ ,]+[-0-9.]+[ ,]+([0-9.]+)[ ,]+([0-9.]+))");
  std::smatch a, b;
  // Both attributes are needed; with only one of them the viewBox decides. Only the leading number
  // is taken, so width="120px" reads as 120.
  if (std::regex_search(tag, a, wRe) && std::regex_search(tag, b, hRe)) {
    w = std::stod(a[1]);
    h = std::stod(b[1]);
    return true;
  }
  // The third and fourth numbers are the size: viewBox="0 0 64 32" gives 64 by 32.
  if (std::regex_search(tag, a, vbRe)) {
    w = std::stod(a[1]);
    h = std::stod(a[2]);
    return true;
  }
  return false;
}

// More frames than any clip needs (an hour at 30 frames a second): a typing mistake.
constexpr long long kMaxFrames = 100000;

// Fills the Content it is given. It keeps three things between calls: the file that messages name,
// the table families put aside until the tables are complete, and the variables of the table
// family member now being read. Call readStyle before readClips, expandTableFamilies after the
// last readClips, and check at the end.
class Loader {
 public:
  Loader(Content& c, const ClipFactory& f, TextMeasurer* m)
      : content_(c), factory_(f), measure_(m) {}

  void readStyle(const fs::path& p) {
    json j = parse(p);
    file_ = p.filename().string();
    if (j.contains("palette")) {
      if (!j["palette"].is_object()) fail("palette", "expected an object of colours");
      for (auto& [k, v] : j["palette"].items()) {
        // Palette entries must be written-out colours. One entry cannot refer to another with "@",
        // which is why color() can return a palette value without testing it again.
        if (!v.is_string() || !std::regex_match(v.get<std::string>(), colorRe()))
          fail("palette." + k, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
        content_.palette[k] = v.get<std::string>();
      }
    }
    content_.font = str(j, "font", kDefaultFont, "style");
    content_.boldFont = str(j, "boldFont", "", "style");
    content_.music = str(j, "music", "bgm.mp3", "style");
  }

  void readSounds(const fs::path& p) {
    json j = parse(p);
    file_ = p.filename().string();
    if (!j.is_object()) fail("(top)", "expected an object of sound name → file");
    for (auto& [k, v] : j.items()) {
      if (!v.is_string()) fail(k, "expected a file name");
      // Only the name is stored here; whether the file exists is tested in check().
      content_.sounds[k] = v.get<std::string>();
    }
  }

  void readClips(const fs::path& p) {
    json j = parse(p);
    file_ = fs::relative(p, content_.dir).string();
    if (!j.is_object() || !j.contains("clips") || !j["clips"].is_object())
      fail("(top)", "expected {\"clips\": {name: definition, ...}}");
    // A misspelt top-level field is refused instead of being ignored, as the author of the content
    // would otherwise see only that something is absent.
    for (auto& [k, v] : j.items())
      if (k != "clips" && k != "tables") fail(k, "unknown field (clips, tables)");
    if (j.contains("tables")) readTables(j["tables"]);
    for (auto& [name, d] : j["clips"].items()) {
      if (d.is_object() && d.contains("family") && d["family"].is_object() &&
          d["family"].contains("table")) {
        // Its members come from a table, which other files may fill: made once all are read.
        tableFamilies_.push_back({name, d, file_});
        continue;
      }
      if (d.contains("family")) {
        const std::string fw = "clip " + name + ": family";
        std::vector<Vars> members;
        const json& fam = d["family"];
        if (fam.is_object() && fam.contains("each")) {
          // {"each": [{"b": "Next", "label": "つぎへ"}, ...]}: one member per entry.
          if (!fam["each"].is_array()) fail(fw + ".each", "expected a list of objects");
          for (const auto& e : fam["each"]) {
            if (!e.is_object()) fail(fw + ".each", "expected a list of objects");
            Vars v;
            for (auto& [k, val] : e.items()) v[k] = val;
            members.push_back(std::move(v));
          }
        } else {
          Range r = readRange(fam, fw);
          // {"var": "n", "from": 1, "to": 3} makes three members, with n = 1, 2 and 3, both ends
          // included.
          for (int n = r.from; n <= r.to; ++n) members.push_back(Vars{{r.var, n}});
        }
        for (const Vars& vars : members) {
          const std::string nameWhere = "clip " + name;
          std::string member = substitute(name, vars, JsonPath::root(nameWhere));
          // A name without a variable would be the same for every member, and the second one would
          // clash with the first.
          if (member == name) fail(fw, "the class name must contain one of the family's variables");
          const std::string memberWhere = "clip " + member;
          // A fresh copy is substituted for each member; the definition `d` stays as written for
          // the next one.
          json dd = substituteAll(d, vars, JsonPath::root(memberWhere));
          dd.erase("family");
          if (!dd.contains("params")) dd["params"] = json::object();
          // The variables become params of the member, replacing params of the same name. The
          // behaviour class can read them, and "when" on a span finds them there, since `vars_` is
          // null for these families.
          for (auto& [k, v] : vars) dd["params"][k] = v;
          readDef(member, dd);
        }
      } else {
        readDef(name, d);
      }
    }
  }

  // Families over a table: {"table": "stages", "key": "n"} makes one member per row, the row's
  // key in the variable "n" (a number when it is one) and its plain fields as variables of the
  // same names; "except": "ownClass" leaves out the rows where that field is true; with
  // "missing": {"from": 1, "to": 25} one member per number in the range that no row has;
  // "defaults": {"keepMenu": false} gives the rows that lack a field its value.
  // Unlike the other families, the members' params are only what they write.
  void expandTableFamilies() {
    for (const auto& tf : tableFamilies_) {
      // The families are expanded long after their files were read, so the name of the file each
      // came from is put back for messages and for ClipDef::file.
      file_ = tf.file;
      const std::string fw = "clip " + tf.name + ": family";
      const json& fam = tf.def["family"];
      for (auto& [k, v] : fam.items())
        if (k != "table" && k != "key" && k != "missing" && k != "except" && k != "defaults")
          fail(fw + "." + k, "unknown field");
      const std::string except = fam.contains("except") && fam["except"].is_string()
                                     ? fam["except"].get<std::string>()
                                     : std::string();
      if (!fam["table"].is_string()) fail(fw + ".table", "expected a table name");
      if (!fam.contains("key") || !fam["key"].is_string())
        fail(fw + ".key", "expected the name of the key's variable");
      const std::string var = fam["key"].get<std::string>();
      Vars defaults;
      if (fam.contains("defaults")) {
        const json& d = fam["defaults"];
        if (!d.is_object()) fail(fw + ".defaults", "expected {\"field\": value}");
        for (auto& [k, val] : d.items()) {
          if (!val.is_primitive()) fail(fw + ".defaults." + k, "expected a plain value");
          if (k == var) fail(fw + ".defaults." + k, "the key's variable has no default");
          defaults[k] = val;
        }
      }
      auto t = content_.tables.find(fam["table"].get<std::string>());
      // A table that no file fills counts as empty and is no error: the family makes no member
      // from rows, or with "missing" one for every number of the range.
      static const Table none;
      const Table& table = t == content_.tables.end() ? none : t->second;
      std::vector<Vars> members;
      if (fam.contains("missing")) {
        const json& m = fam["missing"];
        if (!m.is_object() || !m.contains("from") || !m.contains("to") ||
            !m["from"].is_number_integer() || !m["to"].is_number_integer())
          fail(fw + ".missing", "expected {\"from\": int, \"to\": int}");
        // With rows "1", "2" and "4" and the range 1 to 5, members are made for 3 and 5. They have
        // no row, so their variables are the defaults and the key alone.
        for (int n = m["from"].get<int>(); n <= m["to"].get<int>(); ++n)
          if (!table.count(std::to_string(n))) {
            Vars v = defaults;
            v[var] = n;
            members.push_back(std::move(v));
          }
      } else {
        for (auto& [key, row] : table) {
          // Only a field that is exactly true leaves the row out; false, a number or an absent
          // field keeps it.
          if (!except.empty() && row.value.value(except, json()) == json(true)) continue;
          // The defaults go in first, so the row's own fields replace them. Lists and objects in
          // the row do not become variables.
          Vars v = defaults;
          for (auto& [k, val] : row.value.items())
            if (val.is_primitive()) v[k] = val;
          // A key of digits that fits an int becomes a number, so "${n+1}" works on it; a key such
          // as "2b", or one too large for an int, stays a string.
          const bool digits = !key.empty() && std::all_of(key.begin(), key.end(),
                                                          [](char c) { return std::isdigit(c); });
          int n = 0;
          const bool whole =
              digits && std::from_chars(key.data(), key.data() + key.size(), n).ec == std::errc();
          // Set last, so the row's key wins over a field that has the same name as the key's
          // variable.
          v[var] = whole ? json(n) : json(key);
          members.push_back(std::move(v));
        }
      }
      for (const Vars& vars : members) {
        std::string member = substitute(tf.name, vars, JsonPath::root("clip " + tf.name));
        if (member == tf.name) fail(fw, "the class name must contain the key's variable");
        json dd = substituteAll(tf.def, vars, JsonPath::root("clip " + member));
        dd.erase("family");
        // Lets "when" find the variables, which for these members are not copied into the params.
        // It is set only around readDef; left set, it would hide the params of the next ordinary
        // class from "when".
        vars_ = &vars;
        readDef(member, dd);
        vars_ = nullptr;
      }
    }
  }

  // Runs when every class is present, since a span may name a class from a later file. The steps
  // build on each other: class names first, then cycles, then params, because the later walks look
  // up classes without testing for null and recurse without a guard.
  void check() {
    for (auto& [name, def] : content_.defs) {
      file_ = def.file;
      const std::string where = "clip " + name;
      // ClipFactory::make falls back to a plain Clip for a name it does not know, so without this
      // test a misspelt "code" would load and the clip would just do nothing of its own.
      if (!def.code.empty() && !factory_.has(def.code))
        fail(where + ": code", "unknown behaviour class \"" + def.code + "\"");
      for (std::size_t i = 0; i < def.spans.size(); ++i) {
        const Span& s = def.spans[i];
        if (s.isChild && !content_.def(s.cls))
          fail(where + ": span " + spanName(s) + ": class", "unknown clip class \"" + s.cls + "\"");
      }
    }
    // A class may not contain itself, directly or further down.
    std::set<std::string> done, path;
    // A depth-first walk: `path` holds the classes open above the current one, `done` those fully
    // walked. If A holds B and B holds A, the second visit to A finds it in `path` and fails.
    // `done` keeps a class that is placed in many spots from being walked again.
    std::function<void(const ClipDef&)> visit = [&](const ClipDef& d) {
      if (done.count(d.name)) return;
      if (path.count(d.name)) {
        file_ = d.file;
        fail("clip " + d.name, "contains itself");
      }
      path.insert(d.name);
      for (const Span& s : d.spans)
        if (s.isChild) visit(*content_.def(s.cls));
      path.erase(d.name);
      done.insert(d.name);
    };
    for (auto& [name, def] : content_.defs) visit(def);
    // Must follow the cycle walk: checkParams goes down through the spans with no cycle guard of
    // its own.
    checkParams();
    for (const auto& cc : factory_.contentChecks())
      if (auto f = cc(content_)) {
        file_ = f->file;
        fail(f->where, f->what);
      }
    // These last tests go through merged data and not a file being read, so the name for messages
    // is set by hand.
    file_ = "sounds.json";
    for (auto& [name, f] : content_.sounds)
      if (!fs::exists(fs::path(content_.dir) / f)) fail(name, "missing sound file \"" + f + "\"");
    file_ = "style.json";
    if (!fs::exists(fs::path(content_.dir) / content_.music))
      fail("music", "missing music file \"" + content_.music + "\"");
  }

  const std::string& file() const { return file_; }

 private:
  struct TableFamily {
    std::string name;
    json def;
    std::string file;
  };

  void readTables(const json& t) {
    if (!t.is_object()) fail("tables", "expected {table: {key: row, ...}, ...}");
    for (auto& [name, rows] : t.items()) {
      if (!rows.is_object()) fail("tables." + name, "expected an object of key → row");
      // Several files may add rows to one table; the first use of the name creates it. Only a
      // repeated key is refused, and each row keeps its file so the message can name the other
      // place.
      Table& table = content_.tables[name];
      for (auto& [key, row] : rows.items()) {
        const std::string w = "tables." + name + "." + key;
        if (!row.is_object()) fail(w, "expected an object");
        if (auto it = table.find(key); it != table.end())
          fail(w, "defined twice (also in " + it->second.file + ")");
        table.emplace(key, TableRow{row, file_});
      }
    }
  }

  // The params of every placement of a class whose behaviour checks them: each span from the
  // root down (with the classes above it), then each class that no span places, alone.
  void checkParams() {
    std::set<const ClipDef*> placed;
    std::set<std::vector<const void*>> seen;
    std::vector<const ClipDef*> above;
    std::function<void(const ClipDef&)> visit = [&](const ClipDef& d) {
      // Put in at the front, because ParamSite lists the holding classes nearest first. The
      // matching erase after the loop restores the list for the caller.
      above.insert(above.begin(), &d);
      for (const Span& s : d.spans) {
        if (!s.isChild) continue;
        const ClipDef* c = content_.def(s.cls);
        // A placement is judged by the span and the few classes above it that params can name.
        std::vector<const void*> key{&s};
        for (std::size_t i = 0; i < above.size() && i < 4; ++i) key.push_back(above[i]);
        // A repeated key also skips everything below it. Nothing is lost: a span inside `c` is
        // keyed by `c` and the nearest three classes of this key, so those keys were met on the
        // first visit too.
        if (!seen.insert(key).second) continue;
        placed.insert(c);
        if (const auto* check = factory_.paramCheck(c->code)) {
          json params = c->params;
          // The span's params replace the class's one by one at the top level; a nested object is
          // replaced whole and not merged.
          for (auto& [k, v] : s.params.items()) params[k] = v;
          if (auto f = (*check)(ParamSite{content_, *c, params, above})) {
            // Takes the first part of the failing field to find who wrote it: "at.3[0].frame"
            // gives "at". If the span has that param, the message names the span and the file of
            // the class that holds it; otherwise it names the placed class and its own file.
            std::string key0 = f->field.substr(0, f->field.find_first_of(".["));
            if (s.params.contains(key0)) {
              file_ = d.file;
              fail("clip " + d.name + ": span " + spanName(s) + ": params." + f->field, f->what);
            }
            file_ = c->file;
            fail("clip " + c->name + ": params." + f->field, f->what);
          }
        }
        visit(*c);
      }
      above.erase(above.begin());
    };
    if (const ClipDef* root = content_.def("Root")) visit(*root);
    // Classes that only code creates (items) or that no span places: alone, and what they hold.
    for (auto& [name, def] : content_.defs) {
      // A placed class was checked, and its spans walked, where it was found. The rest are checked
      // with their own params and an empty `above`; this includes Root when no span places it,
      // whose spans were already walked above.
      if (placed.count(&def)) continue;
      if (const auto* check = factory_.paramCheck(def.code))
        if (auto f = (*check)(ParamSite{content_, def, def.params, {}})) {
          file_ = def.file;
          fail("clip " + name + ": params." + f->field, f->what);
        }
      if (name != "Root") visit(def);
    }
  }

  static const std::regex& colorRe() {
    static const std::regex re("#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?");
    return re;
  }

  json parse(const fs::path& p) {
    std::error_code ec;
    fs::path rel = fs::relative(p, content_.dir, ec);
    // Set before the file is opened, so that "cannot be read" and syntax errors name it. If no
    // relative path can be made, the bare file name is used.
    file_ = ec || rel.empty() ? p.filename().string() : rel.string();
    std::ifstream in(p);
    if (!in) fail("(file)", "cannot be read");
    try {
      return parseNested(in);
    } catch (const json::parse_error& e) {
      fail("(syntax)", e.what());
    }
  }

  // The instance name if there is one, else the class for a child, else "#" and the depth for a
  // graphic ("#4").
  static std::string spanName(const Span& s) {
    return s.instance.empty() ? (s.isChild ? s.cls : "#" + std::to_string(s.depth)) : s.instance;
  }

  // Needs the frame count and labels of `def` to be filled in already. It gives a frame within
  // 1..frames or fails, so callers need no range test.
  int frameRef(const json& v, const ClipDef& def, const std::string& where) {
    if (v.is_number_integer()) {
      long long f = v.get<long long>();
      if (f < 1 || f > def.frames)
        fail(where, "frame " + v.dump() + " is outside 1.." + std::to_string(def.frames));
      return static_cast<int>(f);
    }
    if (v.is_string()) {
      auto f = def.frameOf(v.get<std::string>());
      if (!f) fail(where, "unknown label \"" + v.get<std::string>() + "\"");
      return *f;
    }
    fail(where, "expected a frame number or a label");
  }

  // An empty result means no colour was written, and the caller decides what that stands for.
  // "@ink" looks up "ink" in the palette.
  std::string color(const json& o, const char* key, const std::string& where) {
    std::string c = str(o, key, "", where);
    if (c.empty()) return c;
    if (c[0] == '@') {
      auto it = content_.palette.find(c.substr(1));
      if (it == content_.palette.end()) fail(where + "." + key, "unknown palette colour " + c);
      return it->second;
    }
    if (!std::regex_match(c, colorRe()))
      fail(where + "." + key, "expected \"#rrggbb\", \"#rrggbbaa\" or \"@palette-name\"");
    return c;
  }

  void readDef(const std::string& name, const json& d) {
    const std::string where = "clip " + name;
    if (!d.is_object()) fail(where, "expected an object");
    // Names are unique over all files and over the members that families produce, so a written-out
    // class cannot replace a family member.
    if (content_.defs.count(name)) fail(where, "defined twice");
    static const std::set<std::string> known{"code",   "frames", "labels",
                                             "params", "layers", "family"};
    for (auto& [k, v] : d.items())
      if (!known.count(k)) fail(where + ": " + k, "unknown field");
    // The order of reading below matters: labels are tested against the frame count, spans use
    // both through frameRef, and "when" reads the params. The layers therefore come last.
    ClipDef def;
    def.name = name;
    def.file = file_;
    def.code = str(d, "code", "", where);
    if (d.contains("frames")) {
      const json& f = d["frames"];
      // Compared as long long before it is narrowed to int, so a huge number is refused instead of
      // wrapping round to a small one.
      if (!f.is_number_integer() || f.get<long long>() < 1 || f.get<long long>() > kMaxFrames)
        fail(where + ": frames", "expected a whole number of frames from 1 to " +
                                     std::to_string(kMaxFrames) + ", not " + f.dump());
      def.frames = f.get<int>();
    }
    if (d.contains("params")) {
      if (!d["params"].is_object()) fail(where + ": params", "expected an object");
      def.params = d["params"];
    }
    if (d.contains("labels")) {
      if (!d["labels"].is_object()) fail(where + ": labels", "expected an object of label → frame");
      for (auto& [k, v] : d["labels"].items()) {
        if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > def.frames)
          fail(where + ": labels." + k, "frame outside 1.." + std::to_string(def.frames));
        def.labels[k] = v.get<int>();
      }
    }
    if (d.contains("layers")) {
      if (!d["layers"].is_array())
        fail(where + ": layers", "expected an array, bottom layer first");
      // Counts on across the layers, so each span of a later layer is drawn above those of earlier
      // ones. As spans are appended in this order, ClipDef::spans ends up sorted by depth with no
      // sort.
      int depth = 0;
      for (std::size_t li = 0; li < d["layers"].size(); ++li) {
        const json& layer = d["layers"][li];
        // A layer is either an array of spans or an object with "spans". The expression yields a
        // copy in both cases, and the reference keeps that copy alive through the loop. An object
        // without "spans" is an empty layer.
        const json& spans = layer.is_object() ? layer.value("spans", json::array()) : layer;
        std::string lw = where + ": layers[" + std::to_string(li) + "]";
        if (!spans.is_array()) fail(lw, "expected an array of spans");
        for (std::size_t si = 0; si < spans.size(); ++si) {
          std::string sw = lw + "[" + std::to_string(si) + "]";
          const json& sj = spans[si];
          if (sj.contains("foreach")) {
            Range r = readRange(sj["foreach"], sw + ".foreach");
            for (int n = r.from; n <= r.to; ++n) {
              // Names the copy as well as the span, for example "clip Menu: layers[0][2](k=3)".
              // The path already stands inside the clip, hence the "." as its first separator
              // below.
              const std::string oneWhere = sw + "(" + r.var + "=" + std::to_string(n) + ")";
              json one = substituteAll(sj, Vars{{r.var, n}}, JsonPath::root(oneWhere, "."));
              // Has to go, because readSpan refuses fields it does not know.
              one.erase("foreach");
              readSpan(def, one, oneWhere, depth++);
            }
          } else {
            readSpan(def, sj, sw, depth++);
          }
        }
      }
    }
    // Stored only after the whole definition has been read, so a class that fails halfway never
    // appears in `defs`.
    content_.defs.emplace(name, std::move(def));
  }

  void readSpan(ClipDef& def, const json& j, std::string where, int depth) {
    if (!j.is_object()) fail(where, "expected an object");
    if (j.contains("instance") && j["instance"].is_string())
      where += " (" + j["instance"].get<std::string>() + ")";
    static const std::set<std::string> known{
        "frames", "instance", "class",     "picture", "rect",  "ellipse", "text",   "w",
        "h",      "width",    "fill",      "stroke",  "line",  "radius",  "size",   "color",
        "align",  "bold",     "x",         "y",       "scale", "scaleX",  "scaleY", "rotation",
        "alpha",  "visible",  "touchable", "keys",    "ease",  "params",  "when"};
    for (auto& [k, v] : j.items())
      if (!known.count(k)) fail(where + "." + k, "unknown field");
    // "when": {"n": [1, 10]} keeps the span only in the members of a family whose n is listed.
    if (j.contains("when")) {
      if (!j["when"].is_object()) fail(where + ".when", "expected {\"var\": [values]}");
      for (auto& [var, values] : j["when"].items()) {
        if (!values.is_array()) fail(where + ".when." + var, "expected a list of values");
        const json* value = nullptr;
        // Inside a table family only its variables count; elsewhere the class's params do, which
        // hold the variables of the other families. A name found in neither is an error, so a
        // misspelt variable does not silently drop the span.
        if (vars_) {
          if (auto v = vars_->find(var); v != vars_->end()) value = &v->second;
        } else if (auto it = def.params.find(var); it != def.params.end()) {
          value = &*it;
        }
        if (!value) fail(where + ".when." + var, "not a family variable here");
        // Every variable listed must match for the span to stay. A dropped span has still used up
        // its depth number, so the others keep theirs in every member; its remaining fields are
        // not examined.
        if (std::find(values.begin(), values.end(), *value) == values.end()) return;
      }
    }
    Span s;
    s.depth = depth;
    // Three forms: absent or "all" covers the whole timeline, [first, last] a stretch with both
    // ends included, and a single frame or label just that frame. So with labels for frames 5 and
    // 9, naming both gives 5 to 9.
    if (!j.contains("frames") || (j["frames"].is_string() && j["frames"] == "all")) {
      s.from = 1;
      s.to = def.frames;
    } else if (j["frames"].is_array()) {
      if (j["frames"].size() != 2) fail(where + ".frames", "expected [first, last]");
      s.from = frameRef(j["frames"][0], def, where + ".frames[0]");
      s.to = frameRef(j["frames"][1], def, where + ".frames[1]");
      if (s.to < s.from) fail(where + ".frames", "last frame before first");
    } else {
      s.from = s.to = frameRef(j["frames"], def, where + ".frames");
    }
    s.instance = str(j, "instance", "", where);
    s.visible = boolean(j, "visible", true, where);
    s.touchable = boolean(j, "touchable", true, where);
    if (j.contains("params")) {
      if (!j["params"].is_object()) fail(where + ".params", "expected an object");
      s.params = j["params"];
    }
    // The first key gives every value a number, because later keys leave unset what they do not
    // write and hold the previous key's value. It thus forms the base that such a chain can fall
    // back on.
    Keyframe k0;
    k0.frame = s.from;
    k0.x = num(j, "x", 0, where);
    k0.y = num(j, "y", 0, where);
    // "scale" is the default for both axes: scale 2 with scaleX 3 gives 3 by 2.
    double sc = num(j, "scale", 1, where);
    k0.scaleX = num(j, "scaleX", sc, where);
    k0.scaleY = num(j, "scaleY", sc, where);
    k0.rotation = num(j, "rotation", 0, where);
    k0.alpha = num(j, "alpha", 1, where);
    k0.ease = readEase(str(j, "ease", "", where + ".ease"), where + ".ease");
    s.keys.push_back(k0);
    if (j.contains("keys")) {
      if (!j["keys"].is_array()) fail(where + ".keys", "expected an array of keyframes");
      for (std::size_t i = 0; i < j["keys"].size(); ++i) {
        const json& kj = j["keys"][i];
        std::string kw = where + ".keys[" + std::to_string(i) + "]";
        if (!kj.is_object() || !kj.contains("frame")) fail(kw, "expected {\"frame\": n, ...}");
        Keyframe k;
        k.frame = frameRef(kj["frame"], def, kw + ".frame");
        // Frames must rise strictly, and the span's own fields already stand as the key at `from`.
        // On a span 5 to 20 the first entry here may lie at 6 to 20; 5 is refused.
        if (k.frame <= s.keys.back().frame || k.frame > s.to)
          fail(kw + ".frame", "keyframes must go forward inside the span's frames");
        auto opt = [&](const char* key) -> std::optional<double> {
          if (!kj.contains(key)) return std::nullopt;
          return num(kj, key, 0, kw);
        };
        k.x = opt("x");
        k.y = opt("y");
        // The common scale goes first so that an axis written on its own replaces it. With none of
        // the three written, both stay unset and hold the previous key's scale.
        if (kj.contains("scale")) k.scaleX = k.scaleY = num(kj, "scale", 1, kw);
        if (kj.contains("scaleX")) k.scaleX = opt("scaleX");
        if (kj.contains("scaleY")) k.scaleY = opt("scaleY");
        k.rotation = opt("rotation");
        k.alpha = opt("alpha");
        k.ease = readEase(str(kj, "ease", "", kw), kw + ".ease");
        s.keys.push_back(k);
      }
    }
    // Each test adds 0 or 1, so both a span that draws nothing and one with two kinds are refused.
    int kinds = j.contains("class") + j.contains("picture") + j.contains("rect") +
                j.contains("ellipse") + j.contains("text");
    if (kinds != 1) fail(where, "a span holds exactly one of class, picture, rect, ellipse, text");
    if (j.contains("class")) {
      s.isChild = true;
      // Whether the class exists is left to check(), as its file may not have been read yet.
      s.cls = str(j, "class", "", where);
    } else {
      s.graphic = readGraphic(j, where);
    }
    def.spans.push_back(std::move(s));
  }

  int readGraphic(const json& j, const std::string& where) {
    Graphic g;
    g.fill = color(j, "fill", where);
    g.stroke = color(j, "stroke", where);
    // A stroke without "line" gets a width of 3, so naming a stroke colour is enough to see it.
    g.line = num(j, "line", g.stroke.empty() ? 0 : 3, where);
    g.radius = num(j, "radius", 0, where);
    if (j.contains("picture")) {
      g.kind = Graphic::Kind::Picture;
      g.file = str(j, "picture", "", where);
      fs::path p = fs::path(content_.dir) / g.file;
      if (!fs::exists(p)) fail(where + ".picture", "missing picture \"" + g.file + "\"");
      double w = 0, h = 0;
      // The size is read from SVG files only; a picture of another format, or an SVG with no
      // readable size, needs both w and h. Where the size is readable, w or h alone replaces just
      // that side and the other keeps the file's value.
      if (!svgSize(p, w, h) && !(j.contains("w") && j.contains("h")))
        fail(where + ".picture", "cannot read the size of \"" + g.file + "\"; give w and h");
      g.w = num(j, "w", w, where);
      g.h = num(j, "h", h, where);
    } else if (j.contains("rect") || j.contains("ellipse")) {
      const json& wh = j.contains("rect") ? j["rect"] : j["ellipse"];
      g.kind = j.contains("rect") ? Graphic::Kind::Rect : Graphic::Kind::Ellipse;
      if (!wh.is_array() || wh.size() != 2 || !wh[0].is_number() || !wh[1].is_number())
        fail(where, "expected [width, height]");
      g.w = wh[0].get<double>();
      g.h = wh[1].get<double>();
      if (g.fill.empty() && g.stroke.empty()) g.fill = "#00000000";  // an invisible hit area
    } else {
      g.kind = Graphic::Kind::Text;
      // A text made only of a family's number (a stage button's "7") arrives as a number.
      g.text = j["text"].is_number_integer() ? std::to_string(j["text"].get<int>())
                                             : str(j, "text", "", where);
      g.size = num(j, "size", 24, where);
      // Replaces the default held by Graphic: a text with no colour takes the palette's "ink" if
      // the style has one, and black otherwise.
      g.color = color(j, "color", where);
      if (g.color.empty())
        g.color = content_.palette.count("ink") ? content_.palette["ink"] : "#000000";
      g.align = str(j, "align", "left", where);
      if (g.align != "left" && g.align != "center" && g.align != "right")
        fail(where + ".align", "expected left, center or right");
      g.bold = boolean(j, "bold", false, where);
      // A width of 0, the value when none is written, means no fixed width: the box then takes the
      // measured width.
      double wrap = num(j, "width", 0, where);
      double w = 0, h = 0;
      if (measure_) {
        measure_->measure(g.text, g.size, g.bold, wrap, w, h);
        // Lines break only at the spaces between words.
        std::string word = measure_->brokenWord(g.text, g.size, g.bold, wrap);
        if (!word.empty()) {
          std::ostringstream msg;
          msg << "\"" << word << "\" is wider than the width " << wrap << " at size " << g.size
              << " and would break inside the word; put a space between words, word it shorter "
                 "or give a wider \"width\"";
          fail(where + ".text", msg.str());
        }
      } else {
        // An estimate for loading without a measurer: the byte count divided by 3 is the number of
        // characters for text at three UTF-8 bytes each. "つぎへ" is 9 bytes, so at size 24 it gives
        // 3 × 0.9 × 24 = 64.8 wide and 31.2 high.
        w = g.size * 0.9 * static_cast<double>(g.text.size()) / 3.0;
        h = g.size * 1.3;
      }
      g.w = wrap > 0 ? wrap : w;
      g.h = num(j, "h", h, where);
    }
    content_.graphics.push_back(std::move(g));
    // Span::graphic keeps this index, so graphics may only be appended; removing or reordering
    // them would make earlier spans draw something else.
    return static_cast<int>(content_.graphics.size()) - 1;
  }

  Content& content_;
  const ClipFactory& factory_;
  // May be null; text boxes are then estimated, and the test for words wider than their box is
  // skipped.
  TextMeasurer* measure_;
  // The file now being read or checked. loadContent puts it at the head of the error text, so a
  // step that turns to another file's data must set it before it can fail.
  std::string file_;
  std::vector<TableFamily> tableFamilies_;
  const Vars* vars_ = nullptr;  // the variables of the table family member being read
};

}  // namespace

// Gets just the font names, without a Loader, and reports no failure: an absent or unreadable
// file, or a field that is not a string, leaves the default.
StyleFonts styleFonts(const std::string& dir) {
  StyleFonts f{kDefaultFont, ""};
  std::ifstream in(fs::path(dir) / "style.json");
  if (!in) return f;
  json j;
  try {
    // Can throw ContentError for deep nesting as well as the parser's own exceptions; the two
    // share no base class, hence the catch for everything.
    j = parseNested(in);
  } catch (...) {
    return f;  // the loader names what is wrong with the file
  }
  if (!j.is_object()) return f;
  if (auto it = j.find("font"); it != j.end() && it->is_string()) f.regular = *it;
  if (auto it = j.find("boldFont"); it != j.end() && it->is_string()) f.bold = *it;
  return f;
}

std::optional<Content> loadContent(const std::string& dir, const ClipFactory& factory,
                                   TextMeasurer* measurer, std::string& error) {
  Content c;
  c.dir = dir;
  // Declared outside the try block so that the handlers can still ask it for the current file. It
  // refers to `c` and must not outlive it.
  Loader loader(c, factory, measurer);
  try {
    fs::path base(dir);
    if (!fs::is_directory(base)) fail("(folder)", "content folder not found");
    if (fs::exists(base / "style.json")) loader.readStyle(base / "style.json");
    if (fs::exists(base / "sounds.json")) loader.readSounds(base / "sounds.json");
    std::vector<fs::path> files;
    if (fs::is_directory(base / "clips"))
      for (auto& e : fs::recursive_directory_iterator(base / "clips"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory iteration has no set order. Sorting makes graphic indexes, and which of two
    // duplicate classes is reported, the same on each run and machine.
    std::sort(files.begin(), files.end());
    for (auto& f : files) loader.readClips(f);
    loader.expandTableFamilies();
    // Tested after the families are expanded, since a family could supply the class as well.
    if (!c.def("Root")) fail("(content)", "no clip class \"Root\"");
    loader.check();
  } catch (const ContentError& e) {
    error = loader.file() + ": " + e.where + ": " + e.what;
    return std::nullopt;
  } catch (const std::exception& e) {
    error = loader.file() + ": " + e.what();
    return std::nullopt;
  }
  return c;
}

}  // namespace pel
