/*
 * Turns the JSON params of behaviour classes into typed steps, conditions and frame references,
 * and runs the steps on clips and the scene. Reading goes from ParamSet through readSteps() and
 * readConds() down to single entries, while a ParamReader collects failures with their paths and
 * judges the names used. A malformed step or condition is dropped and its neighbours are still
 * read; a well-formed one whose name is refused is reported but kept. At run time runSteps() works
 * through the list in order, asks holds() about each "if" and finds clips with resolveTarget().
 */
#include "Steps.h"

#include <algorithm>
#include <cmath>

#include "Common.h"
#include "Give.h"
#include "SceneContract.h"

namespace pel {

using nlohmann::json;

namespace {

std::string kindOf(const json& j) {
  if (j.is_string()) return "a text";
  if (j.is_boolean()) return "true or false";
  if (j.is_number()) return "a number";
  if (j.is_array()) return "a list";
  if (j.is_object()) return "an object";
  return "null";
}

// The reader's checks return a reason when they refuse a name and nothing when they accept it.
// This passes the reason on as a failure and lets the caller carry on, so a refused name does not
// drop the entry.
void refuse(ParamReader& r, const std::string& at, const std::optional<std::string>& why) {
  if (why) r.fail(at, *why);
}

// `what` only words the failure message. `out` is left untouched on failure, which lets callers
// preset it with a fallback.
bool str(const json& j, std::string& out, ParamReader& r, const std::string& at,
         const char* what = "a text") {
  if (!j.is_string()) {
    r.fail(at, std::string("expected ") + what + ", not " + kindOf(j));
    return false;
  }
  out = j.get<std::string>();
  return true;
}

// Strict about the JSON type: 3 is accepted, while 3.0 is stored as a floating-point number and
// refused. `out` keeps its value on failure.
bool integer(const json& j, int& out, ParamReader& r, const std::string& at) {
  if (!j.is_number_integer()) {
    r.fail(at, "expected a whole number, not " + kindOf(j));
    return false;
  }
  out = j.get<int>();
  return true;
}

// The one key of a step that names what it does, and the fields each step may have besides.
struct Word {
  const char* key;
  Step::Op op;
  // No name here may equal the key of any step, or readStep() would find two step words in one
  // object and refuse it.
  std::vector<const char*> fields;
};
// A new operation needs a row here, a case in readStep() to read its argument and a case in
// runSteps() to carry it out. The row order is also the order of the list shown in failure
// messages.
const std::vector<Word>& words() {
  static const std::vector<Word> w{
      {"goto", Step::Op::Goto, {"frame"}},
      {"play", Step::Op::Play, {"frame"}},
      {"next", Step::Op::Next, {}},
      {"hide", Step::Op::Hide, {}},
      {"show", Step::Op::Show, {}},
      {"x", Step::Op::X, {"to"}},
      {"set", Step::Op::Set, {"to"}},
      {"add", Step::Op::Add, {"by"}},
      {"append", Step::Op::Append, {"value"}},
      {"sound", Step::Op::Sound, {}},
      {"call", Step::Op::Call, {}},
      {"give", Step::Op::Give, {"picture"}},
      {"arm", Step::Op::Arm, {"do", "keep"}},
      {"disarm", Step::Op::Disarm, {}},
      {"if", Step::Op::If, {"do", "else"}},
  };
  return w;
}

std::string wordList() {
  std::string s;
  for (const Word& w : words()) s += (s.empty() ? "" : ", ") + std::string(w.key);
  return s;
}

// Finds the one word that names the step, reports stray fields, then reads the word's argument and
// fields into `st`. Returns false when the step cannot be used, and readSteps() then leaves it
// out.
bool readStep(const json& j, Step& st, ParamReader& r, const std::string& at) {
  if (!j.is_object()) {
    r.fail(at, "expected a step {\"goto\": ..., ...}, not " + kindOf(j));
    return false;
  }
  const Word* word = nullptr;
  for (const Word& w : words())
    if (j.contains(w.key)) {
      // A second word is refused because an object's keys carry no order to run them in: {"hide":
      // "self", "next": "self"} has to be written as two steps.
      if (word) {
        r.fail(at, std::string("one step holds one of ") + wordList() + "; this has \"" +
                       word->key + "\" and \"" + w.key + "\"");
        return false;
      }
      word = &w;
    }
  if (!word) {
    std::string first = j.empty() ? std::string("nothing") : "\"" + j.begin().key() + "\"";
    r.fail(at, "unknown step " + first + " (steps: " + wordList() + ")");
    return false;
  }
  for (auto& [k, v] : j.items()) {
    if (k == word->key) continue;
    // A stray field is reported under its own path but does not stop the reading, so mistakes in
    // the known fields show up in the same pass.
    if (std::none_of(word->fields.begin(), word->fields.end(),
                     [&](const char* f) { return k == f; }))
      r.fail(at + "." + k, std::string("unknown field of a \"") + word->key + "\" step");
  }
  st.op = word->op;
  const json& arg = j[word->key];
  const std::string aw = at + "." + word->key;
  switch (st.op) {
    case Step::Op::Goto:
    case Step::Op::Play: {
      if (!str(arg, st.target, r, aw, "a clip (\"self\", \"host\" or a path from the scene)"))
        return false;
      // "goto" must say where to stop. "play" may leave the frame out: st.frame then stays empty
      // and runSteps() plays the clip on from where it is.
      if (j.contains("frame")) {
        if (!readFrameRef(j["frame"], st.frame, r, at + ".frame")) return false;
      } else if (st.op == Step::Op::Goto) {
        r.fail(at, "a \"goto\" step needs a \"frame\"");
        return false;
      }
      // The clip is checked alone first, and the frame only if the clip was accepted. A wrong clip
      // name is so reported once, at the "goto" or "play" key, and a wrong frame at ".frame".
      if (auto why = r.target(st.target, nullptr))
        r.fail(aw, *why);
      else if (!st.frame.empty())
        refuse(r, at + ".frame", r.target(st.target, &st.frame));
      return true;
    }
    case Step::Op::Next:
    case Step::Op::Hide:
    case Step::Op::Show:
      if (!str(arg, st.target, r, aw, "a clip (\"self\", \"host\" or a path from the scene)"))
        return false;
      refuse(r, aw, r.target(st.target, nullptr));
      return true;
    case Step::Op::X: {
      if (!str(arg, st.target, r, aw,
               "a clip (\"self\", \"host\", \"scene\" or a path from the scene)"))
        return false;
      if (!j.contains("to")) {
        r.fail(at, "an \"x\" step needs \"to\", the position");
        return false;
      }
      const json& to = j["to"];
      if (!to.is_number() || !std::isfinite(to.get<double>()) || std::abs(to.get<double>()) > 1e6) {
        r.fail(at + ".to", "expected a position in stage units, not " + kindOf(to));
        return false;
      }
      st.x = to.get<double>();
      refuse(r, aw, r.target(st.target, nullptr));
      return true;
    }
    case Step::Op::Set: {
      if (!str(arg, st.target, r, aw, "a field name")) return false;
      // Without "to" the step raises a flag. The form of "to" decides which field type is asked
      // for: {"set": "a"} and {"set": "a", "to": true} want a flag, {"set": "a", "to": 1} wants an
      // integer, though all three store 1.
      st.value = 1;
      FieldType want = FieldType::Flag;
      if (j.contains("to")) {
        const json& to = j["to"];
        if (to.is_boolean()) {
          st.value = to.get<bool>() ? 1 : 0;
        } else if (to.is_number_integer()) {
          st.value = to.get<int>();
          want = FieldType::Int;
        } else {
          r.fail(at + ".to", "expected true, false or a whole number, not " + kindOf(to));
          return false;
        }
      }
      refuse(r, aw, r.field(st.target, want));
      return true;
    }
    case Step::Op::Add:
      if (!str(arg, st.target, r, aw, "a field name")) return false;
      if (!j.contains("by")) {
        r.fail(at, "an \"add\" step needs \"by\"");
        return false;
      }
      // A negative number counts down: "by": -1 turns 3 into 2 when the step runs.
      if (!integer(j["by"], st.value, r, at + ".by")) return false;
      refuse(r, aw, r.field(st.target, FieldType::Int));
      return true;
    case Step::Op::Append:
      if (!str(arg, st.target, r, aw, "a list name")) return false;
      if (!j.contains("value")) {
        r.fail(at, "an \"append\" step needs \"value\"");
        return false;
      }
      if (!integer(j["value"], st.value, r, at + ".value")) return false;
      refuse(r, aw, r.field(st.target, FieldType::List));
      return true;
    case Step::Op::Sound:
      if (!str(arg, st.target, r, aw, "a sound name")) return false;
      refuse(r, aw, r.sound(st.target));
      return true;
    case Step::Op::Call:
      if (!str(arg, st.target, r, aw, "an operation of the scene")) return false;
      refuse(r, aw, r.op(st.target));
      return true;
    case Step::Op::Give:
      if (!str(arg, st.target, r, aw, "an item class")) return false;
      refuse(r, aw, r.item(st.target));
      if (!j.contains("picture")) {
        r.fail(at, "a \"give\" step needs the item \"picture\"");
        return false;
      }
      if (!integer(j["picture"], st.value, r, at + ".picture")) return false;
      // A picture outside the range is reported, yet the step is kept, as with a refused name.
      if (st.value < 1 || st.value > kItemPictures)
        r.fail(at + ".picture", "item picture " + std::to_string(st.value) + " is outside 1.." +
                                    std::to_string(kItemPictures));
      return true;
    case Step::Op::Arm:
      // The same reader goes down into "do" and "else", so an "arm" nested inside an "if" is
      // refused here too when touches are not allowed.
      if (!r.touchesAllowed()) {
        r.fail(aw, "an item's effect arms no touch");
        return false;
      }
      if (!str(arg, st.target, r, aw, "a clip (\"self\", \"host\" or a path from the scene)"))
        return false;
      refuse(r, aw, r.target(st.target, nullptr));
      if (j.contains("keep")) {
        if (!j["keep"].is_boolean()) {
          r.fail(at + ".keep", "expected true or false, not " + kindOf(j["keep"]));
          return false;
        }
        st.keep = j["keep"].get<bool>();
      }
      // "do" is optional: without it the touch is armed with an empty list of steps.
      st.body = j.contains("do") ? readSteps(j["do"], r, at + ".do") : Steps{};
      return true;
    case Step::Op::Disarm:
      if (!r.touchesAllowed()) {
        r.fail(aw, "an item's effect has no touch to disarm");
        return false;
      }
      // The step names no target, so its argument is only a marker. A false is refused rather than
      // read as "do nothing".
      if (!arg.is_boolean() || !arg.get<bool>()) {
        r.fail(aw, "expected true");
        return false;
      }
      return true;
    case Step::Op::If:
      // Either branch may be missing and then does nothing. The bodies come from readSteps()
      // again, so an "if" can hold further ones to any depth the data has.
      st.when = readConds(arg, r, aw);
      st.body = j.contains("do") ? readSteps(j["do"], r, at + ".do") : Steps{};
      st.otherwise = j.contains("else") ? readSteps(j["else"], r, at + ".else") : Steps{};
      return true;
  }
  return false;
}

const std::vector<std::pair<const char*, Cmp>>& cmps() {
  static const std::vector<std::pair<const char*, Cmp>> c{{"eq", Cmp::Eq}, {"ne", Cmp::Ne},
                                                          {"lt", Cmp::Lt}, {"le", Cmp::Le},
                                                          {"gt", Cmp::Gt}, {"ge", Cmp::Ge}};
  return c;
}

// {"field": "iti", "eq": 0} and {"length": "kinokoList", "ge": 4}: exactly one comparison.
bool readCmp(const json& j, const char* subject, Cond& c, ParamReader& r, const std::string& at) {
  // Counts the comparisons because `c` has room for only one. A range such as 1..3 is written as
  // two conditions in a list, "ge" 1 and "le" 3, which holds() joins with "and".
  int found = 0;
  for (auto& [k, v] : j.items()) {
    if (k == subject) continue;
    auto it = std::find_if(cmps().begin(), cmps().end(), [&](auto& p) { return k == p.first; });
    if (it == cmps().end()) {
      r.fail(at + "." + k, "unknown field of a condition (eq, ne, lt, le, gt, ge)");
      return false;
    }
    ++found;
    c.cmp = it->second;
    if (!integer(v, c.value, r, at + "." + k)) return false;
  }
  if (found != 1) {
    r.fail(at, "expected one comparison: eq, ne, lt, le, gt or ge");
    return false;
  }
  return true;
}

// A text is a flag test; an object is told apart by the first of "field", "length", "list" and
// "playing" that it contains. Returns false when the condition cannot be used, and readConds()
// then leaves it out.
bool readCond(const json& j, Cond& c, ParamReader& r, const std::string& at) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // "!done" becomes NotFlag on "done". Only the first mark is taken off, and a lone "!" leaves
    // an empty name, which is refused below.
    bool negated = !s.empty() && s[0] == '!';
    c.kind = negated ? Cond::Kind::NotFlag : Cond::Kind::Flag;
    c.field = negated ? s.substr(1) : s;
    if (c.field.empty()) {
      r.fail(at, "expected a flag name");
      return false;
    }
    refuse(r, at, r.field(c.field, FieldType::Flag));
    return true;
  }
  if (!j.is_object()) {
    r.fail(at, "expected a condition (\"aflag\", \"!aflag\" or an object), not " + kindOf(j));
    return false;
  }
  if (j.contains("field")) {
    c.kind = Cond::Kind::Int;
    if (!str(j["field"], c.field, r, at + ".field", "a field name")) return false;
    refuse(r, at + ".field", r.field(c.field, FieldType::Int));
    return readCmp(j, "field", c, r, at);
  }
  if (j.contains("length")) {
    c.kind = Cond::Kind::Length;
    if (!str(j["length"], c.field, r, at + ".length", "a list name")) return false;
    refuse(r, at + ".length", r.field(c.field, FieldType::List));
    return readCmp(j, "length", c, r, at);
  }
  if (j.contains("list")) {
    c.kind = Cond::Kind::ListIs;
    if (!str(j["list"], c.field, r, at + ".list", "a list name")) return false;
    refuse(r, at + ".list", r.field(c.field, FieldType::List));
    for (auto& [k, v] : j.items())
      if (k != "list" && k != "is") r.fail(at + "." + k, "unknown field of a condition (is)");
    if (!j.contains("is") || !j["is"].is_array()) {
      r.fail(at + ".is", "expected the list of numbers it must equal");
      return false;
    }
    // The numbers are kept in their written order, because holds() compares the whole list: "is":
    // [1, 2] matches neither [2, 1] nor [1, 2, 3]. An empty "is" matches an empty list.
    for (std::size_t i = 0; i < j["is"].size(); ++i) {
      int v = 0;
      if (!integer(j["is"][i], v, r, at + ".is[" + std::to_string(i) + "]")) return false;
      c.list.push_back(v);
    }
    return true;
  }
  if (j.contains("playing")) {
    c.kind = Cond::Kind::Playing;
    for (auto& [k, v] : j.items())
      if (k != "playing") r.fail(at + "." + k, "unknown field of a condition");
    if (!j["playing"].is_boolean()) {
      r.fail(at + ".playing", "expected true (play goes on) or false (play has ended)");
      return false;
    }
    // Stored as 1 or 0 in the field that otherwise holds the number to compare with; holds() turns
    // it back into a truth value.
    c.value = j["playing"].get<bool>() ? 1 : 0;
    return true;
  }
  std::string first = j.empty() ? std::string("nothing") : "\"" + j.begin().key() + "\"";
  r.fail(at, "unknown condition " + first + " (a flag, field, length, list or playing)");
  return false;
}

// `a` is the scene's current value and `b` the number from the params, so "lt": 4 asks whether the
// field is below 4.
bool compare(int a, Cmp c, int b) {
  switch (c) {
    case Cmp::Eq:
      return a == b;
    case Cmp::Ne:
      return a != b;
    case Cmp::Lt:
      return a < b;
    case Cmp::Le:
      return a <= b;
    case Cmp::Gt:
      return a > b;
    case Cmp::Ge:
      return a >= b;
  }
  return false;
}

}  // namespace

// Fills either the number or the label. The JSON type decides, not the content: 3 is the third
// frame, while "3" is a label. After a failure `out` may already hold the refused number, so
// callers must discard it.
bool readFrameRef(const json& j, FrameRef& out, ParamReader& r, const std::string& at) {
  if (j.is_number_integer()) {
    out.number = j.get<int>();
    if (out.number < 1) {
      r.fail(at, "frames count from 1");
      return false;
    }
    return true;
  }
  if (j.is_string() && !j.get<std::string>().empty()) {
    out.label = j.get<std::string>();
    return true;
  }
  r.fail(at, "expected a frame number or a label, not " + kindOf(j));
  return false;
}

// Gives an empty list when `j` is no list at all. A bad step is skipped and the loop goes on, so
// one pass can report several mistakes; the index in the path is the place in the data, which can
// differ from the place in the result.
Steps readSteps(const json& j, ParamReader& r, const std::string& at) {
  Steps out;
  if (!j.is_array()) {
    r.fail(at, "expected a list of steps, not " + kindOf(j));
    return out;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    Step st;
    if (readStep(j[i], st, r, at + "[" + std::to_string(i) + "]")) out.push_back(std::move(st));
  }
  return out;
}

// A single condition may stand without a list around it: "done" reads the same as ["done"], except
// that its failure path has no index.
Conds readConds(const json& j, ParamReader& r, const std::string& at) {
  Conds out;
  if (j.is_array()) {
    for (std::size_t i = 0; i < j.size(); ++i) {
      Cond c;
      if (readCond(j[i], c, r, at + "[" + std::to_string(i) + "]")) out.push_back(std::move(c));
    }
  } else {
    Cond c;
    if (readCond(j, c, r, at)) out.push_back(std::move(c));
  }
  return out;
}

// ---- ParamSet

const json* ParamSet::take(const char* key) {
  // Noted even when the key is absent, so that finish() can name it among the known fields.
  read_.insert(key);
  if (!params_.is_object()) return nullptr;
  auto it = params_.find(key);
  return it == params_.end() ? nullptr : &*it;
}

const json* ParamSet::raw(const char* key) {
  return take(key);
}

// Gives the fallback for a missing, mistyped or out-of-range value. The fallback itself is not
// held against min and max, so a caller can use one outside the range to mean "not given".
int ParamSet::integer(const char* key, int fallback, int min, int max) {
  const json* j = take(key);
  int v = fallback;
  if (!j || !pel::integer(*j, v, r_, where(key))) return fallback;
  if (v < min || v > max) {
    r_.fail(where(key),
            std::to_string(v) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    return fallback;
  }
  return v;
}

bool ParamSet::boolean(const char* key, bool fallback) {
  const json* j = take(key);
  if (!j) return fallback;
  // Numbers do not pass as flags here: 0 and 1 are refused and the fallback is used.
  if (!j->is_boolean()) {
    r_.fail(where(key), "expected true or false, not " + kindOf(*j));
    return fallback;
  }
  return j->get<bool>();
}

std::string ParamSet::text(const char* key, const std::string& fallback) {
  const json* j = take(key);
  std::string s = fallback;
  if (j && !str(*j, s, r_, where(key))) return fallback;
  return s;
}

// The fallback goes through the same comparison as a given value, so it has to be one of
// `allowed`, or a missing key would be reported as a failure.
std::string ParamSet::choice(const char* key, const std::string& fallback,
                             std::initializer_list<const char*> allowed) {
  std::string s = text(key, fallback);
  std::string all;
  for (const char* a : allowed) {
    if (s == a) return s;
    all += (all.empty() ? "" : ", ") + std::string(a);
  }
  r_.fail(where(key), "\"" + s + "\" is not one of " + all);
  return fallback;
}

std::string ParamSet::sound(const char* key) {
  std::string s = text(key, "");
  if (!s.empty()) refuse(r_, where(key), r_.sound(s));
  return s;
}

// A required param: a missing key is a failure, not a fallback, and the result is then empty.
std::string ParamSet::item(const char* key) {
  const json* j = take(key);
  std::string s;
  if (!j) {
    r_.fail(where(key), "needed: the item class it gives");
    return s;
  }
  if (str(*j, s, r_, key, "an item class")) refuse(r_, where(key), r_.item(s));
  return s;
}

int ParamSet::picture(const char* key) {
  if (!has(key)) {
    // This path leaves without calling take(), so the key is noted by hand. The 1 returned below
    // is the lowest valid picture number.
    read_.insert(key);
    r_.fail(where(key), "needed: the item picture (1.." + std::to_string(kItemPictures) + ")");
    return 1;
  }
  return integer(key, 1, 1, kItemPictures);
}

// The fallback is checked like a given name, so a default that the scene lacks is reported under
// this key. An empty name skips the check and stands for "no field".
std::string ParamSet::field(const char* key, const std::string& fallback, FieldType type) {
  std::string s = text(key, fallback);
  if (!s.empty()) refuse(r_, where(key), r_.field(s, type));
  return s;
}

std::vector<std::string> ParamSet::fields(const char* key, FieldType type) {
  std::vector<std::string> out;
  const json* j = take(key);
  if (!j) return out;
  if (!j->is_array()) {
    r_.fail(where(key), "expected a list of field names, not " + kindOf(*j));
    return out;
  }
  for (std::size_t i = 0; i < j->size(); ++i) {
    std::string s;
    const std::string at = where(key) + "[" + std::to_string(i) + "]";
    // An entry that is not a text is skipped, so the result can be shorter than the list in the
    // params and its indices need not line up with it.
    if (!str((*j)[i], s, r_, at, "a field name")) continue;
    refuse(r_, at, r_.field(s, type));
    out.push_back(s);
  }
  return out;
}

std::string ParamSet::selfChild(const char* key) {
  std::string s = text(key, "");
  if (!s.empty()) refuse(r_, where(key), r_.selfChild(s));
  return s;
}

FrameRef ParamSet::frame(const char* key, FrameRef fallback) {
  const json* j = take(key);
  // The fallback is returned without asking selfFrame(), unlike a frame that the params give, so
  // the caller must know that it fits the clip.
  if (!j) return fallback;
  FrameRef f;
  if (!readFrameRef(*j, f, r_, where(key))) return fallback;
  refuse(r_, where(key), r_.selfFrame(f));
  return f;
}

std::vector<FrameRef> ParamSet::frames(const char* key) {
  std::vector<FrameRef> out;
  const json* j = take(key);
  if (!j) return out;
  if (!j->is_array()) {
    r_.fail(where(key), "expected a list of frames, not " + kindOf(*j));
    return out;
  }
  for (std::size_t i = 0; i < j->size(); ++i) {
    FrameRef f;
    const std::string at = where(key) + "[" + std::to_string(i) + "]";
    // Malformed entries are skipped, which moves later frames forward in the result; frames that
    // are refused by selfFrame() stay in.
    if (!readFrameRef((*j)[i], f, r_, at)) continue;
    refuse(r_, at, r_.selfFrame(f));
    out.push_back(f);
  }
  return out;
}

Steps ParamSet::steps(const char* key) {
  const json* j = take(key);
  // A missing key is no failure: it gives an empty list, and running that does nothing.
  return j ? readSteps(*j, r_, where(key)) : Steps{};
}

Conds ParamSet::conds(const char* key) {
  const json* j = take(key);
  // A missing key gives an empty list, which holds() takes as true, so leaving the conditions out
  // means "always".
  return j ? readConds(*j, r_, where(key)) : Conds{};
}

// Reads an object whose keys are frames and whose values are step lists. An entry with a bad frame
// key is skipped together with its steps.
FrameSteps ParamSet::frameSteps(const char* key) {
  FrameSteps out;
  const json* j = take(key);
  if (!j) return out;
  if (!j->is_object()) {
    r_.fail(where(key), "expected {frame: [steps], ...}, not " + kindOf(*j));
    return out;
  }
  for (auto& [k, v] : j->items()) {
    const std::string at = where(key) + "." + k;
    FrameRef f;
    bool digits =
        !k.empty() && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
    // JSON object keys are texts, so here the content has to tell numbers from labels: "12" is
    // frame 12, "12a" a label.
    if (digits) {
      // Keys of more than six digits become 0 and are refused below like "0" itself, which keeps
      // std::stoi within the range of int.
      f.number = k.size() > 6 ? 0 : std::stoi(k);
      if (f.number < 1) {
        r_.fail(at, "frames count from 1");
        continue;
      }
    } else {
      f.label = k;
    }
    refuse(r_, at, r_.selfFrame(f));
    out.emplace_back(f, readSteps(v, r_, at));
  }
  return out;
}

// Call this after the last read. It compares the keys present with those asked for, so a key read
// later would still be reported as unknown.
void ParamSet::finish() {
  if (!params_.is_object()) {
    r_.fail(prefix_.empty() ? "(params)" : prefix_, "expected an object");
    return;
  }
  for (auto& [k, v] : params_.items())
    if (!read_.count(k)) {
      std::string known;
      for (const std::string& n : read_) known += (known.empty() ? "" : ", ") + n;
      r_.fail(prefix_ + k, "unknown field (known here: " + (known.empty() ? "none" : known) + ")");
    }
}

// ---- running

void gotoFrame(Clip& c, const FrameRef& f, bool play) {
  // A label wins over a number when both are set.
  if (!f.label.empty()) {
    if (play)
      c.gotoAndPlay(f.label);
    else
      c.gotoAndStop(f.label);
  } else if (play) {
    c.gotoAndPlay(f.number);
  } else {
    c.gotoAndStop(f.number);
  }
}

// The fixed names are tested before paths, so a scene child called "self", "host" or "scene" is
// not reached by that bare name. "self.door" looks for "door" inside the clip itself, "door" looks
// from the scene. Null when the parent or the scene needed for the lookup is missing.
Clip* resolveTarget(const std::string& target, const StepEnv& env) {
  auto rest = [](const std::string& t, std::size_t n) { return std::string_view(t).substr(n); };
  if (target == "self") return &env.self;
  if (target == "host") return env.self.parent();
  if (target == "scene") return env.scene ? &env.scene->sceneClip() : nullptr;
  // The 5 is the length of "self." and, below, of "host.".
  if (target.rfind("self.", 0) == 0) return env.self.find(rest(target, 5));
  if (target.rfind("host.", 0) == 0)
    return env.self.parent() ? env.self.parent()->find(rest(target, 5)) : nullptr;
  return env.scene ? env.scene->sceneClip().find(target) : nullptr;
}

// The conditions are joined with "and": the first that fails ends the test, and an empty list
// holds. Without a scene, flags read as unset, integers as 0, lists as empty and play as not going
// on.
bool holds(const Conds& conds, const SceneContract* scene) {
  // Stands in for a list when there is no scene, so both arms of the choices below are existing
  // vectors and nothing is copied.
  static const std::vector<int> none;
  for (const Cond& c : conds) {
    bool ok = false;
    switch (c.kind) {
      case Cond::Kind::Flag:
        ok = scene && scene->flag(c.field);
        break;
      case Cond::Kind::NotFlag:
        ok = !scene || !scene->flag(c.field);
        break;
      case Cond::Kind::Int:
        // Without a scene {"field": "iti", "eq": 0} therefore holds and "ge": 1 does not.
        ok = compare(scene ? scene->get(c.field) : 0, c.cmp, c.value);
        break;
      case Cond::Kind::Length:
        ok =
            compare(static_cast<int>((scene ? scene->list(c.field) : none).size()), c.cmp, c.value);
        break;
      case Cond::Kind::ListIs:
        ok = (scene ? scene->list(c.field) : none) == c.list;
        break;
      case Cond::Kind::Playing:
        // Compares two truth values: "playing": false holds once the scene has ended, and also
        // when there is no scene.
        ok = (scene && !scene->ended()) == (c.value != 0);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Runs the steps strictly in order, each seeing what earlier ones changed: an "if" after a "set"
// on the same field tests the new value. A step whose clip is not found is passed over and the
// rest still runs.
void runSteps(const Steps& steps, const StepEnv& env) {
  SceneContract* s = env.scene;
  for (const Step& st : steps) {
    switch (st.op) {
      case Step::Op::Goto:
        if (Clip* c = resolveTarget(st.target, env)) gotoFrame(*c, st.frame, false);
        break;
      case Step::Op::Play:
        if (Clip* c = resolveTarget(st.target, env)) {
          if (st.frame.empty())
            c->play();
          else
            gotoFrame(*c, st.frame, true);
        }
        break;
      case Step::Op::Next:
        if (Clip* c = resolveTarget(st.target, env)) c->nextFrame();
        break;
      case Step::Op::Hide:
      case Step::Op::Show:
        if (Clip* c = resolveTarget(st.target, env)) c->setVisible(st.op == Step::Op::Show);
        break;
      case Step::Op::X:
        if (Clip* c = resolveTarget(st.target, env)) c->setX(st.x);
        break;
      case Step::Op::Set:
        if (s) s->set(st.target, st.value);
        break;
      case Step::Op::Add:
        // Adding goes through get() and set() of the scene, so the scene sees an ordinary
        // assignment of the sum.
        if (s) s->set(st.target, s->get(st.target) + st.value);
        break;
      case Step::Op::Append:
        if (s) s->append(st.target, st.value);
        break;
      case Step::Op::Sound:
        playSound(env.self, st.target);
        break;
      case Step::Op::Call:
        // The warning is for a scene that does not know the operation; with no scene at all the
        // step does nothing and stays silent.
        if (s && !s->call(st.target))
          env.self.rt().warn("the scene has no operation \"" + st.target + "\"");
        break;
      case Step::Op::Give:
        // giveItem() stands first in the test so that it is called with or without a scene. The
        // flag is raised only after it reports success and only when the scene names one.
        if (giveItem(env.self, st.target, st.value) && s && !s->itemFlag().empty())
          s->set(s->itemFlag(), 1);
        break;
      case Step::Op::Arm:
        if (env.touches)
          if (Clip* c = resolveTarget(st.target, env)) env.touches->armTouch(c, &st.body, st.keep);
        break;
      case Step::Op::Disarm:
        if (env.touches) env.touches->disarmTouches();
        break;
      case Step::Op::If:
        // The conditions are tested when this step is reached, not when the list starts, and the
        // chosen branch runs to its end before the next step.
        runSteps(holds(st.when, s) ? st.body : st.otherwise, env);
        break;
    }
  }
}

}  // namespace pel
