/*
 * Checks each FailureClip in the content against a table of failure kinds, where a kind lists one
 * or more members, each with a last frame, sounds and steps. The table is read and validated
 * first, and a fault there ends the check before a clip is looked at. Then each clip definition,
 * and each placement with params of its own, is reduced to what it plays and compared with the
 * members of its kind. Matching one member is enough; otherwise the nearest member's first fault
 * is returned. Only the first failure found comes back, and no state outlives a call.
 */
#include "FailureKinds.h"

#include <algorithm>
#include <charconv>

#include "Outcomes.h"
#include "frame/Roles.h"
#include "runtime/Content.h"

namespace pel {

namespace {

// Upper bound for a member's "stage". The message in readMember spells out 1..25 itself, so the
// two must change together.
constexpr int kStages = 25;
constexpr const char* kTable = "failureKinds";
constexpr const char* kFile = "clips/failure_kinds.json";

// The whole text must be a number: "12" gives 12, while "12a", " 12" and "" give nothing. Negative
// numbers and 0 do pass, so callers that need a frame or a kind check the range themselves.
std::optional<int> wholeNumber(const std::string& s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Unlike the text form, this one also bounds the value to 1..100000. The test is made on the long
// long, before the cast to int could cut it. 3.0 is refused, as it is not stored as an integer.
std::optional<int> wholeNumber(const nlohmann::json& j) {
  if (!j.is_number_integer()) return std::nullopt;
  const auto v = j.get<long long>();
  if (v < 1 || v > 100000) return std::nullopt;
  return static_cast<int>(v);
}

// Reads one member; the first fault names its field below `at`.
std::optional<std::pair<std::string, std::string>> readMember(const Content& content,
                                                              const nlohmann::json& m,
                                                              const std::string& at,
                                                              FailureMember& out) {
  using Fault = std::pair<std::string, std::string>;
  if (!m.is_object())
    return Fault{at, "expected {\"stage\": N, \"last\": L, \"sounds\": {...}, \"steps\": {...}}"};
  // Unknown fields are refused so that a misspelt "sound" is reported instead of leaving the
  // member without sounds.
  for (auto& [k, v] : m.items())
    if (k != "stage" && k != "last" && k != "sounds" && k != "steps")
      return Fault{at + "." + k, "unknown field of a member (stage, last, sounds, steps)"};
  auto stage = m.contains("stage") ? wholeNumber(m["stage"]) : std::nullopt;
  if (!stage || *stage > kStages)
    return Fault{at + ".stage", "expected the stage (1..25) whose route the member ends"};
  auto last = m.contains("last") ? wholeNumber(m["last"]) : std::nullopt;
  if (!last) return Fault{at + ".last", "expected the last frame, a whole number from 1"};
  // Stored before the frame maps are read, because frameKey measures their keys against out.last:
  // with "last" 40, the key "41" is a fault.
  out.stage = *stage;
  out.last = *last;
  auto frameKey = [&](const std::string& field, const std::string& key) -> std::optional<Fault> {
    auto f = wholeNumber(key);
    if (!f || *f < 1 || *f > out.last)
      return Fault{field + "." + key, "expected a frame from 1 to " + std::to_string(out.last)};
    return std::nullopt;
  };
  if (m.contains("sounds")) {
    const nlohmann::json& s = m["sounds"];
    if (!s.is_object()) return Fault{at + ".sounds", "expected {frame: sound, ...}"};
    for (auto& [key, v] : s.items()) {
      if (auto f = frameKey(at + ".sounds", key)) return f;
      if (!v.is_string() || !content.sounds.count(v.get<std::string>()))
        return Fault{at + ".sounds." + key, "expected a sound of sounds.json"};
      out.sounds[*wholeNumber(key)] = v.get<std::string>();
    }
  }
  if (m.contains("steps")) {
    const nlohmann::json& s = m["steps"];
    if (!s.is_object()) return Fault{at + ".steps", "expected {frame: [steps], ...}"};
    // The steps speak the vocabulary of the member's own stage, and are checked against it.
    const ClipDef* scene = content.def("Stage" + std::to_string(out.stage) + "Scene");
    ContentReader r(content, nullptr, {}, scene);
    r.forbidTouches();
    for (auto& [key, v] : s.items()) {
      if (auto f = frameKey(at + ".steps", key)) return f;
      if (!v.is_array() || v.empty())
        return Fault{at + ".steps." + key, "expected a list of steps"};
      (void)readSteps(v, r, at + ".steps." + key);
      // readSteps reports through the reader, so its failure is looked at after each frame, before
      // the steps are kept. They are kept as JSON, since faults() compares them as written.
      if (const auto& f = r.failure()) return Fault{f->first, f->second};
      out.steps[*wholeNumber(key)] = std::vector<nlohmann::json>(v.begin(), v.end());
    }
  }
  return std::nullopt;
}

// What a FailureClip does, read from its params as its role runs them.
struct Played {
  int last = 0;
  std::string lastField;                   // "frames", or "params.last" when it names it
  std::map<int, std::string> keyOf;        // frame → the key of `at` that names it
  std::multimap<int, std::string> sounds;  // frame → sound, in its steps and their branches
  std::map<int, std::vector<nlohmann::json>> steps;  // frame → its steps, as written
};

// Both branches of an "if" are gathered, whichever would run, so a sound named in "do" and again
// in "else" counts twice on that frame.
void collectSounds(const nlohmann::json& steps, int frame, Played& p) {
  if (!steps.is_array()) return;
  for (const nlohmann::json& s : steps) {
    if (!s.is_object()) continue;
    if (auto it = s.find("sound"); it != s.end() && it->is_string())
      p.sounds.emplace(frame, it->get<std::string>());
    // Branches run on the same frame; an armed touch's steps run later, on a touch.
    if (s.contains("if")) {
      if (s.contains("do")) collectSounds(s["do"], frame, p);
      if (s.contains("else")) collectSounds(s["else"], frame, p);
    }
  }
}

// A text is tried as a number before it is looked up as a label, so "12" means frame 12 even if a
// label has that name.
std::optional<int> frameOf(const ClipDef& def, const nlohmann::json& ref) {
  if (ref.is_string()) {
    if (auto n = wholeNumber(ref.get<std::string>())) return n;
    return def.frameOf(ref.get<std::string>());
  }
  return wholeNumber(ref);
}

Played played(const ClipDef& def, const nlohmann::json& params) {
  Played p;
  p.last = def.frames;
  p.lastField = "frames";
  // A "last" that names no frame leaves the clip's own length in place.
  if (auto it = params.find("last"); it != params.end())
    if (auto f = frameOf(def, *it)) {
      p.last = *f;
      p.lastField = "params.last";
    }
  if (auto at = params.find("at"); at != params.end() && at->is_object())
    for (auto& [key, steps] : at->items()) {
      auto f = frameOf(def, nlohmann::json(key));
      if (!f) continue;  // the role's own check names a frame that is not there
      p.keyOf[*f] = key;
      collectSounds(steps, *f, p);
      // Only the top level of a frame's list is kept here, while collectSounds also goes into
      // branches. A step that a member requires is therefore not found inside an "if".
      if (steps.is_array()) p.steps[*f] = std::vector<nlohmann::json>(steps.begin(), steps.end());
    }
  return p;
}

std::string soundList(const FailureMember& m) {
  if (m.sounds.empty()) return "no sound";
  std::string out;
  for (auto& [f, s] : m.sounds)
    out += (out.empty() ? "" : ", ") + s + " on frame " + std::to_string(f);
  return out;
}

// The faults of a clip against one member, in the order length, sounds, steps.
std::vector<std::pair<std::string, std::string>> faults(const Played& p, int kind,
                                                        const FailureMember& m) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string member =
      "kind " + std::to_string(kind) + "'s member (stage " + std::to_string(m.stage) + ")";
  // Names the field by the key the clip uses: if "end" is the label of frame 12, a fault there
  // points at params.at.end. A frame without a key is given by its number.
  auto atField = [&](int frame) {
    auto it = p.keyOf.find(frame);
    return "params.at." + (it != p.keyOf.end() ? it->second : std::to_string(frame));
  };
  if (p.last != m.last)
    out.emplace_back(p.lastField, "a failure of kind " + std::to_string(kind) + " lasts " +
                                      std::to_string(m.last) + " frames, as " + member +
                                      "; this FailureClip's last frame is " +
                                      std::to_string(p.last));
  for (auto& [f, s] : m.sounds) {
    auto [b, e] = p.sounds.equal_range(f);
    if (std::none_of(b, e, [&](const auto& kv) { return kv.second == s; }))
      out.emplace_back(atField(f), member + " plays " + s + " on frame " + std::to_string(f) +
                                       "; this FailureClip does not");
  }
  // The other direction: sounds the member does not have. A sound moved from frame 5 to 6 thus
  // gives two faults, one missing on 5 and one extra on 6. The count catches a frame with two
  // sounds, since a member holds one per frame.
  for (auto& [f, s] : p.sounds) {
    auto it = m.sounds.find(f);
    const std::size_t here = p.sounds.count(f);
    if (it == m.sounds.end() || it->second != s || here > 1)
      out.emplace_back(atField(f), "this FailureClip plays " + s + " on frame " +
                                       std::to_string(f) + "; " + member + " plays " +
                                       soundList(m));
  }
  // Steps are compared one way only: the clip may have more of them, in another order, but each
  // step of the member must be there with the same fields and values.
  for (auto& [f, steps] : m.steps)
    for (const nlohmann::json& want : steps) {
      auto it = p.steps.find(f);
      if (it == p.steps.end() ||
          std::find(it->second.begin(), it->second.end(), want) == it->second.end())
        out.emplace_back(atField(f), member + " takes the step " + want.dump() + " on frame " +
                                         std::to_string(f) + "; this FailureClip lacks it");
    }
  return out;
}

std::optional<ContentFailure> checkClip(const FailureKindTable& table, const ClipDef& def,
                                        const nlohmann::json& params, const std::string& file,
                                        const std::string& where) {
  auto k = params.find("kind");
  auto kind = k != params.end() ? wholeNumber(*k) : std::nullopt;
  if (!kind) return std::nullopt;  // the role's check refuses a missing or wrong kind
  auto row = table.find(*kind);
  if (row == table.end())
    return ContentFailure{file, where + ": params.kind",
                          "failure kind " + std::to_string(*kind) +
                              " has no row in the failure kind table (" + kFile + ")"};
  const Played p = played(def, params);
  const std::vector<std::pair<std::string, std::string>>* best = nullptr;
  std::vector<std::vector<std::pair<std::string, std::string>>> all;
  for (const FailureMember& m : row->second) {
    all.push_back(faults(p, *kind, m));
    if (all.back().empty()) return std::nullopt;
  }
  // Pointers into `all` are taken only now that it has stopped growing, as push_back may move its
  // elements. With 3 faults against the first member and 1 against the second, the second is
  // reported; on a tie the earlier member stays.
  for (const auto& f : all)
    if (!best || f.size() < best->size()) best = &f;
  // front() needs a non-empty list: readFailureKinds refuses a row without members, and a member
  // without faults has already returned.
  std::string what = best->front().second;
  if (row->second.size() > 1)
    what += "; it matches none of kind " + std::to_string(*kind) + "'s " +
            std::to_string(row->second.size()) + " members";
  return ContentFailure{file, where + ": " + best->front().first, what};
}

}  // namespace

std::optional<ContentFailure> readFailureKinds(const Content& content, FailureKindTable& out) {
  auto t = content.tables.find(kTable);
  if (t == content.tables.end()) return std::nullopt;  // each FailureClip then finds no row
  for (auto& [key, row] : t->second) {
    const std::string where = "tables.failureKinds." + key;
    auto kind = wholeNumber(key);
    if (!kind || *kind < 1 || *kind > kFailureKinds)
      return ContentFailure{
          row.file, where,
          "expected a failure kind from 1 to " + std::to_string(kFailureKinds) + " as the key"};
    const nlohmann::json& v = row.value;
    if (!v.is_object() || v.size() != 1 || !v.contains("members") || !v["members"].is_array() ||
        v["members"].empty())
      return ContentFailure{row.file, where, "expected {\"members\": [member, ...]}"};
    // On a failure further down, `out` keeps what was read so far; checkFailureKinds then returns
    // without using it.
    std::vector<FailureMember>& members = out[*kind];
    for (std::size_t i = 0; i < v["members"].size(); ++i) {
      FailureMember m;
      const std::string at = where + ".members[" + std::to_string(i) + "]";
      if (auto f = readMember(content, v["members"][i], at, m))
        return ContentFailure{row.file, f->first, f->second};
      members.push_back(std::move(m));
    }
  }
  return std::nullopt;
}

std::optional<ContentFailure> checkFailureKinds(const Content& content) {
  FailureKindTable table;
  if (auto f = readFailureKinds(content, table)) return f;
  // Takes null, which the loop below passes for a span that is not a child.
  auto isFailure = [](const ClipDef* d) { return d && d->code == "FailureClip"; };
  for (auto& [name, def] : content.defs) {
    if (isFailure(&def))
      if (auto f = checkClip(table, def, def.params, def.file, "clip " + name)) return f;
    // A placement may give a FailureClip params of its own: checked as placed.
    for (const Span& s : def.spans) {
      const ClipDef* c = s.isChild ? content.def(s.cls) : nullptr;
      if (!isFailure(c) || s.params.empty()) continue;
      nlohmann::json params = c->params;
      // The merge is by top-level field: a placement's "at" replaces the clip's whole "at", while
      // a "last" it does not give is still the clip's. The result is checked as a full set of
      // params, and a fault is reported in the file of the clip that holds the span.
      for (auto& [k, v] : s.params.items()) params[k] = v;
      const std::string span = s.instance.empty() ? "(" + s.cls + ")" : s.instance;
      if (auto f = checkClip(table, *c, params, def.file, "clip " + name + ": span " + span))
        return f;
    }
  }
  return std::nullopt;
}

}  // namespace pel
