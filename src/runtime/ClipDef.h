#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pel {

enum class Ease { None, Linear, In, Out, InOut };

// The transform values a keyframe may set; unset values hold the previous keyframe's.
struct Keyframe {
  int frame = 1;
  std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
  Ease ease = Ease::None;  // how the values move from this keyframe to the next
};

// What a graphic span draws. Pictures are files under content/; shapes and texts are inline.
struct Graphic {
  enum class Kind { Picture, Rect, Ellipse, Text } kind = Kind::Rect;
  std::string file;     // Picture: path under content/
  double w = 0, h = 0;  // size in the clip's units (for texts: the measured or given box)
  double radius = 0;
  std::string fill, stroke;  // "#rrggbb" or "#rrggbbaa"; empty = none
  double line = 0;
  std::string text;
  double size = 24;
  std::string color = "#000000";
  std::string align = "left";
  bool bold = false;
};

// One placement on a clip's timeline: a named or unnamed child instance of a clip class, or a
// graphic of the clip itself, present on frames [from, to]. The span is the child's identity:
// while the playhead stays inside it the instance is kept.
struct Span {
  int from = 1, to = 1;
  int depth = 0;  // draw order inside the clip, bottom first
  bool isChild = false;
  std::string instance;        // child instance name (may be empty)
  std::string cls;             // child class
  int graphic = -1;            // index into Content::graphics for graphic spans
  std::vector<Keyframe> keys;  // first key is at `from`
  bool visible = true;
  nlohmann::json params = nlohmann::json::object();  // given to the child instance
  bool touchable = true;  // false: the child and its subtree take no touch
};

// An authored clip class: its frames, labels and placements, and the behaviour class that runs it.
struct ClipDef {
  std::string name;
  std::string file;  // content file it came from, for messages
  std::string code;  // behaviour class; empty = plain clip
  int frames = 1;
  std::map<std::string, int, std::less<>> labels;
  std::vector<Span> spans;  // sorted by depth
  nlohmann::json params = nlohmann::json::object();

  std::optional<int> frameOf(std::string_view label) const {
    auto it = labels.find(label);
    if (it == labels.end()) return std::nullopt;
    return it->second;
  }
  const std::string* labelOf(int frame) const {
    for (auto& [k, v] : labels)
      if (v == frame) return &k;
    return nullptr;
  }
};

}  // namespace pel
