#pragma once

#include <climits>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pel {

class Clip;
class SceneContract;

// The one vocabulary in which content tells the puzzle clips, the scene and the items what to
// do: steps, conditions and frame targets. docs/stages.md lists every word.

// A frame of a clip: a number or a label of that clip.
struct FrameRef {
  int number = 0;
  std::string label;
  bool empty() const { return number == 0 && label.empty(); }
};

enum class Cmp { Eq, Ne, Lt, Le, Gt, Ge };

// One test of the scene's state. A list of conditions holds when every one holds.
struct Cond {
  enum class Kind { Flag, NotFlag, Int, Length, ListIs, Playing } kind = Kind::Flag;
  std::string field;
  Cmp cmp = Cmp::Eq;
  int value = 0;          // Int, Length: the constant; Playing: 1 = play goes on, 0 = ended
  std::vector<int> list;  // ListIs
};
using Conds = std::vector<Cond>;

struct Step;
using Steps = std::vector<Step>;

struct Step {
  enum class Op {
    Goto,    // {"goto": T, "frame": F}: T to frame F, stopped there
    Play,    // {"play": T} plays on; {"play": T, "frame": F} plays from F
    Next,    // {"next": T}: one frame on
    Hide,    // {"hide": T}
    Show,    // {"show": T}
    X,       // {"x": T, "to": N}: T's x in its parent, in stage units
    Set,     // {"set": FIELD} (true), {"set": FIELD, "to": V} (true, false or an integer)
    Add,     // {"add": FIELD, "by": N}: an integer field
    Append,  // {"append": LIST, "value": N}
    Sound,   // {"sound": NAME}
    Call,    // {"call": OP}: a scene operation
    Give,    // {"give": KIND, "picture": N}: the give step, then the scene's item flag
    Arm,     // {"arm": T, "do": [...]}: a one-shot touch on T that runs the steps;
             // with "keep": true it stays armed when it acts
    Disarm,  // {"disarm": true}: the running clip's own touch handlers off
    If,      // {"if": COND, "do": [...], "else": [...]}
  } op = Op::Goto;
  std::string target;  // clip target, field, list, sound, operation or item kind
  FrameRef frame;
  int value = 0;
  double x = 0;  // X: the position
  Conds when;
  Steps body, otherwise;
  bool keep = false;  // Arm: the touch stays armed when it acts
};

// Field types that a scene declares in its "fields" param; an undeclared field is a flag.
enum class FieldType { Flag, Int, List };

// Reads params. At load the reader is the content check: it asks whether names, frames and
// labels exist and keeps the first refusal. At run time (the base class) it accepts every name,
// and what is not well formed (it cannot be, once loading passed) is left out with a warning.
class ParamReader {
 public:
  virtual ~ParamReader() = default;
  void fail(const std::string& field, const std::string& what) {
    if (!failure_) failure_ = std::make_pair(field, what);
  }
  const std::optional<std::pair<std::string, std::string>>& failure() const { return failure_; }

  // Each answers with a refusal, or nothing when the name is fine (or cannot be told).
  virtual std::optional<std::string> target(const std::string& /*t*/, const FrameRef* /*f*/) {
    return std::nullopt;
  }
  virtual std::optional<std::string> selfFrame(const FrameRef& /*f*/) { return std::nullopt; }
  virtual std::optional<std::string> selfChild(const std::string& /*name*/) { return std::nullopt; }
  virtual std::optional<std::string> sound(const std::string& /*name*/) { return std::nullopt; }
  virtual std::optional<std::string> item(const std::string& /*kind*/) { return std::nullopt; }
  virtual std::optional<std::string> op(const std::string& /*name*/) { return std::nullopt; }
  virtual std::optional<std::string> field(const std::string& /*name*/, FieldType /*want*/) {
    return std::nullopt;
  }
  // Whether steps may arm and disarm touches here (not in an item's effect).
  virtual bool touchesAllowed() const { return true; }

 private:
  std::optional<std::pair<std::string, std::string>> failure_;
};

// Frame-entry steps: {"3": [...], "bad": [...]}, keyed by a frame number or label of the clip.
using FrameSteps = std::vector<std::pair<FrameRef, Steps>>;

// The params of one clip, read through a ParamReader. Each read marks its key as known;
// finish() refuses the keys that nothing read.
class ParamSet {
 public:
  // `prefix` names where these params sit inside a larger one ("merges.itm.").
  ParamSet(const nlohmann::json& params, ParamReader& r, std::string prefix = "")
      : params_(params), r_(r), prefix_(std::move(prefix)) {}

  ParamReader& reader() { return r_; }
  bool has(const char* key) const { return params_.is_object() && params_.contains(key); }
  int integer(const char* key, int fallback, int min = INT_MIN, int max = INT_MAX);
  bool boolean(const char* key, bool fallback);
  std::string text(const char* key, const std::string& fallback);
  // A text that must be one of `allowed`.
  std::string choice(const char* key, const std::string& fallback,
                     std::initializer_list<const char*> allowed);
  std::string sound(const char* key);
  std::string item(const char* key);
  int picture(const char* key);
  // A scene field name of the given type.
  std::string field(const char* key, const std::string& fallback, FieldType type);
  std::vector<std::string> fields(const char* key, FieldType type);
  std::string selfChild(const char* key);
  FrameRef frame(const char* key, FrameRef fallback);
  std::vector<FrameRef> frames(const char* key);
  Steps steps(const char* key);
  Conds conds(const char* key);
  FrameSteps frameSteps(const char* key);
  // The raw value for params with a shape of their own (nullptr when absent).
  const nlohmann::json* raw(const char* key);
  void finish();

 private:
  const nlohmann::json* take(const char* key);
  std::string where(const char* key) const { return prefix_ + key; }
  const nlohmann::json& params_;
  ParamReader& r_;
  std::string prefix_;
  std::set<std::string> read_;
};

// The readers of the vocabulary, for params with a shape of their own; `at` names the field.
Steps readSteps(const nlohmann::json& j, ParamReader& r, const std::string& at);
Conds readConds(const nlohmann::json& j, ParamReader& r, const std::string& at);
bool readFrameRef(const nlohmann::json& j, FrameRef& out, ParamReader& r, const std::string& at);

// What runs steps: the clip they belong to, the scene they act on, and the clip that keeps
// the touches that "arm" adds (nullptr: none).
class TouchKeeper {
 public:
  virtual ~TouchKeeper() = default;
  // `keep`: the touch stays armed when it acts (otherwise it is one shot).
  virtual void armTouch(Clip* on, const Steps* steps, bool keep) = 0;
  virtual void disarmTouches() = 0;
};

struct StepEnv {
  Clip& self;
  SceneContract* scene;
  TouchKeeper* touches = nullptr;
};

// Runs steps in order. A target that the current frames do not hold is skipped.
void runSteps(const Steps& steps, const StepEnv& env);
bool holds(const Conds& conds, const SceneContract* scene);
// A target of a step: "self", "host", "self.a.b", "host.a", "scene" (the scene itself) or a path
// from the scene.
Clip* resolveTarget(const std::string& target, const StepEnv& env);
void gotoFrame(Clip& c, const FrameRef& f, bool play);

}  // namespace pel
