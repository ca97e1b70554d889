#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pel {

class StageScene;

// One test of a scene field at release, or when choosing a branch.
struct Cond {
  std::string field;
  int equals = 1;  // Boolean flags: 1 true, 0 false; integer fields: the value
};

// One step of an item's effect on the scene.
struct Step {
  enum class Op { Frame, PlayFrom, NextFrame, Set, Append } op = Op::Frame;
  std::string target;  // a scene child path (Frame, PlayFrom, NextFrame) or a field (Set, Append)
  int value = 0;       // frame number, field value, or the number appended
};

// A list of steps taken when its conditions hold; a target's branches are tried in order and
// the first whose conditions all hold is applied (no conditions = always).
struct Branch {
  std::vector<Cond> when;
  std::vector<Step> steps;
};

struct ItemTarget {
  std::string path;          // from the scene: "dBox.hMc" (a hit child) or "syu" (whole)
  std::vector<Cond> accept;  // checked at release; a refused item goes back
  std::vector<Branch> effect;
};

// An item kind: its targets in their fixed order and what a drop on each does.
struct ItemKind {
  std::string name;
  int picture = 0;
  std::vector<ItemTarget> targets;  // none: an inert item that only goes back to its slot
  bool kept = false;                // the effect applies and the item stays in the bar
  std::string testGate;             // a scene flag that must be set for the per-frame test to run
};

// The kind of an item class; nullptr for an unknown name.
const ItemKind* findItemKind(std::string_view name);
const std::vector<ItemKind>& itemKinds();

}  // namespace pel
