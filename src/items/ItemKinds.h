#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frame/Steps.h"
#include "runtime/ClipFactory.h"

namespace pel {

struct Content;

// One target of an item kind: the scene clip it is tested against, the acceptance condition
// read at release, and the effect of a taking release.
struct ItemTarget {
  std::string test;  // from the scene: "dBox.hMc" (a hit child) or "syu" (the whole clip)
  Conds when;
  Steps effect;
};

// An item kind, one row of the item table ("tables": {"items": {"amc": {...}}}) beside the
// item class of the same name.
struct ItemKind {
  int picture = 1;                  // the item picture its givers show
  std::vector<ItemTarget> targets;  // in their fixed order; none for an inert kind
  bool kept = false;                // the effect applies and the item stays in the bar
  bool inert = false;               // no targets: a release only puts it back
  Conds testWhile;                  // the per-frame test runs only while this holds
};

// Reads a row; the same reader checks it at load and reads it when an item is made.
ItemKind readItemKind(ParamSet& p);

// The load check of the item table: every item class has a row, every row an item class, and
// each row's targets, conditions and effects name what the stage's scene holds.
std::optional<ContentFailure> checkItemTable(const Content& content);

}  // namespace pel
