/*
 * Turns rows of the item table into item kinds and checks the whole table against the clip
 * definitions. Both uses go through readItemKind(), so a row is read by the same rules at load and
 * when an item is made. What differs is the reader: the load check stops at the first refusal it
 * holds.
 */
#include "ItemKinds.h"

#include "frame/Roles.h"
#include "runtime/Content.h"

namespace pel {

// The reads of "look" and "ownClass" drop their values but mark the keys as known, so finish()
// does not refuse them.
ItemKind readItemKind(ParamSet& p) {
  ItemKind k;
  ParamReader& r = p.reader();
  k.picture = p.picture("picture");
  (void)p.text("look", "");            // the bar picture, used by the item class family
  (void)p.boolean("ownClass", false);  // the stage writes the item class itself
  k.kept = p.boolean("kept", false);
  k.inert = p.boolean("inert", false);
  // Read ahead of the inert return, so that finish() knows the key on an inert row too.
  k.testWhile = p.conds("testWhile");
  const nlohmann::json* ts = p.raw("targets");
  if (k.inert) {
    if (ts) r.fail("targets", "an inert kind has no targets");
    if (k.kept) r.fail("kept", "an inert kind is never kept");
    return k;
  }
  // The limit of 4 matches the size of DraggableItem's hit array, whose loops would ignore further
  // targets.
  if (!ts || !ts->is_array() || ts->empty() || ts->size() > 4) {
    r.fail("targets", "expected a list of 1 to 4 targets (or \"inert\": true)");
    return k;
  }
  for (std::size_t i = 0; i < ts->size(); ++i) {
    const std::string at = "targets[" + std::to_string(i) + "]";
    const nlohmann::json& t = (*ts)[i];
    if (!t.is_object()) {
      r.fail(at, "expected {\"test\": path, \"when\": condition, \"do\": [steps]}");
      // Reading goes on after a refusal, since the reader keeps the first one. A target skipped
      // here is absent from k.targets, so later ones move up a place.
      continue;
    }
    ItemTarget target;
    for (auto& [key, v] : t.items())
      if (key != "test" && key != "when" && key != "do")
        r.fail(at + "." + key, "unknown field of a target (test, when, do)");
    if (!t.contains("test") || !t["test"].is_string()) {
      r.fail(at + ".test", "expected the path of the clip it is tested against");
      continue;
    }
    target.test = t["test"].get<std::string>();
    if (auto why = r.target(target.test, nullptr)) r.fail(at + ".test", *why);
    if (t.contains("when")) target.when = readConds(t["when"], r, at + ".when");
    if (t.contains("do")) target.effect = readSteps(t["do"], r, at + ".do");
    k.targets.push_back(std::move(target));
  }
  return k;
}

namespace {

// The scene that paths of a row start from: the one scene class of the row's file.
const ClipDef* sceneOfFile(const Content& c, const std::string& file) {
  const ClipDef* found = nullptr;
  for (auto& [name, def] : c.defs) {
    const RoleInfo* i = roleInfo(def.code);
    if (def.file == file && i && i->scene) {
      if (found) return nullptr;  // several: names are taken as they are
      found = &def;
    }
  }
  return found;
}

}  // namespace

std::optional<ContentFailure> checkItemTable(const Content& content) {
  // Stands in when there is no "items" table, so the first item class met below is still refused
  // for lacking a row.
  static const Table none;
  auto t = content.tables.find("items");
  const Table& rows = t == content.tables.end() ? none : t->second;
  for (auto& [name, def] : content.defs) {
    const RoleInfo* i = roleInfo(def.code);
    if (i && i->item && !rows.count(name))
      return ContentFailure{def.file, "clip " + name,
                            "an item class needs its row in the item table (\"tables\": "
                            "{\"items\": {\"" +
                                name + "\": {...}}})"};
  }
  for (auto& [key, row] : rows) {
    const std::string where = "tables.items." + key;
    const ClipDef* def = content.def(key);
    const RoleInfo* i = def ? roleInfo(def->code) : nullptr;
    if (!def || !i || !i->item)
      return ContentFailure{row.file, where,
                            def ? "clip class " + key + " is not an item"
                                : "no item class \"" + key + "\" for this row"};
    // Targets are resolved from the scene in the row's own file, so a row belongs beside the scene
    // it acts on.
    ContentReader r(content, def, {}, sceneOfFile(content, row.file));
    r.forbidTouches();
    ParamSet p(row.value, r);
    (void)readItemKind(p);
    p.finish();
    // The parts join into a full path: a bad test in the first target of "amc" is reported at
    // "tables.items.amc.targets[0].test".
    if (const auto& f = r.failure())
      return ContentFailure{row.file, where + "." + f->first, f->second};
  }
  return std::nullopt;
}

}  // namespace pel
