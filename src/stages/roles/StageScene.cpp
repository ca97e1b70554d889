/*
 * Holds the state of a stage's puzzle and carries out the operations that the other roles ask of
 * it. readParams() turns the JSON into a Config, and entering frame 2 copies its start values into
 * the live maps, arms the goals and runs the start steps. From then on roles read and write fields
 * by name, and call() leads to Reset(), the pan buttons, a merge or a subclass's own operation.
 * Reset() ends play, after which merges do nothing. The parent is expected to be the
 * StageController; without one, Reset() and merges have little or no effect.
 */
#include "StageScene.h"

#include <algorithm>

#include "frame/Common.h"
#include "frame/Give.h"
#include "frame/HeldItem.h"
#include "frame/StageController.h"

namespace pel {

StageScene::Config StageScene::readParams(ParamSet& p) {
  Config c;
  ParamReader& r = p.reader();
  c.itemFlag = p.field("itemFlag", "itemflag", FieldType::Flag);
  if (const nlohmann::json* f = p.raw("fields")) {
    if (!f->is_object())
      r.fail("fields", "expected {name: start value, ...}");
    else
      for (auto& [k, v] : f->items()) {
        // A false value is not stored, because get() returns 0 for a name it does not find.
        if (v.is_boolean()) {
          if (v.get<bool>()) c.ints[k] = 1;
        } else if (v.is_number_integer()) {
          c.ints[k] = v.get<int>();
          // Remembered apart from the value so that field() reports a number, not a flag: "iti": 4
          // is stored as 4 and marked here.
          c.declaredInt[k] = true;
        } else if (v.is_array()) {
          // The entry is made even for an empty array, which is how field() later knows the name
          // as a list.
          auto& l = c.lists[k];
          for (const auto& e : v)
            if (e.is_number_integer())
              l.push_back(e.get<int>());
            else
              r.fail("fields." + k, "a list holds whole numbers");
        } else {
          r.fail("fields." + k, "expected true, false, a whole number or a list of them");
        }
      }
  }
  if (const nlohmann::json* g = p.raw("goals")) {
    if (!g->is_object())
      r.fail("goals", "expected {clip path: [steps], ...}");
    else
      for (auto& [path, steps] : g->items()) {
        if (auto why = r.target(path, nullptr)) r.fail("goals." + path, *why);
        c.goals.emplace_back(path, readSteps(steps, r, "goals." + path));
      }
  }
  c.start = p.steps("start");
  if (const nlohmann::json* m = p.raw("merges")) {
    if (!m->is_object())
      r.fail("merges", "expected {\"itm\": {...}, ...}");
    else
      for (auto& [name, mj] : m->items()) {
        ParamSet mp(mj, r, "merges." + name + ".");
        Merge merge;
        merge.item = mp.item("item");
        merge.picture = mp.picture("picture");
        if (const nlohmann::json* rm = mp.raw("remake")) {
          if (!rm->is_array())
            r.fail("merges." + name + ".remake", "expected a list");
          else
            for (std::size_t i = 0; i < rm->size(); ++i) {
              // The prefix gives errors their full path, such as "merges.itm.remake[0].item".
              ParamSet rp((*rm)[i], r, "merges." + name + ".remake[" + std::to_string(i) + "].");
              Remake again;
              again.item = rp.item("item");
              again.when = rp.conds("when");
              rp.finish();
              merge.remake.push_back(std::move(again));
            }
        }
        mp.finish();
        c.merges[name] = std::move(merge);
      }
  }
  c.at = readAt(p);
  return c;
}

StageScene::StageScene(const ClipInit& init) : RoleClip(init), cfg_(readInit<StageScene>(init)) {
  watch(2);
  useAt(cfg_.at);
}

int StageScene::get(std::string_view name) const {
  auto it = fields_.find(name);
  // An undeclared field reads as 0, so flags that start false need no entry in the parameters.
  return it == fields_.end() ? 0 : it->second;
}

void StageScene::set(std::string_view name, int v) {
  auto it = fields_.find(name);
  // Lookup works on the string_view itself; a std::string key is built only when the name is new.
  if (it == fields_.end())
    fields_.emplace(std::string(name), v);
  else
    it->second = v;
}

const std::vector<int>& StageScene::list(std::string_view name) const {
  // The method returns a reference, so a missing list needs an empty one that outlives the call.
  static const std::vector<int> none;
  auto it = lists_.find(name);
  return it == lists_.end() ? none : it->second;
}

void StageScene::append(std::string_view name, int v) {
  auto it = lists_.find(name);
  if (it == lists_.end())
    lists_.emplace(std::string(name), std::vector<int>{v});
  else
    it->second.push_back(v);
}

bool StageScene::field(std::string_view name, std::string& out) const {
  if (name == "ended") return reportField(out, ended_);
  // A list counts if it exists now or was declared, so a declared one is reported even before
  // frame 2 has filled lists_. The values 3 and 5 come out as "3,5", an empty list as an empty
  // string.
  if (auto l = lists_.find(name); l != lists_.end() || cfg_.lists.count(name)) {
    out.clear();
    for (int k : list(name)) out += (out.empty() ? "" : ",") + std::to_string(k);
    return true;
  }
  if (cfg_.declaredInt.count(name)) return reportField(out, get(name));
  return reportField(out, flag(name));
}

void StageScene::entered(int frame) {
  if (frame != 2) return;
  stop();
  panHolder_ = nullptr;
  // Whole maps are replaced, so a field that was first set during play is gone and reads as 0
  // again. This has to come before the start steps, which may change the values.
  fields_ = cfg_.ints;
  lists_ = cfg_.lists;
  parentObject = dynamic_cast<StageController*>(parent());
  setTouchPointMode(*this);
  armGoal();
  run(cfg_.start);
}

void StageScene::armGoal() {
  // Cleared first so that entering frame 2 again does not list a goal twice. Paths that find no
  // clip are passed over.
  goalClips_.clear();
  for (const auto& [path, steps] : cfg_.goals)
    if (Clip* g = find(path)) {
      goalClips_.emplace_back(g, &steps);
      on(g, EventKind::TouchEnd, &StageScene::dBoxTouchEnd);
    }
}

void StageScene::disarmGoal() {
  for (const auto& [g, steps] : goalClips_) off(g, EventKind::TouchEnd, &StageScene::dBoxTouchEnd);
}

void StageScene::dBoxTouchEnd(const Event& ev) {
  // One handler serves all goals; the clip it was registered on picks the steps.
  for (const auto& [g, steps] : goalClips_)
    if (g == ev.currentTarget) {
      run(*steps);
      return;
    }
}

void StageScene::Reset() {
  // Set before the controller is looked up, so play counts as over even without one. Pickups check
  // it through ended() and then ignore touches.
  ended_ = true;
  auto* c = dynamic_cast<StageController*>(parent());
  if (!c) return;
  // The inventory is reset only if a giver has set the item flag; with an empty flag name it is
  // left alone.
  if (!cfg_.itemFlag.empty() && flag(cfg_.itemFlag)) c->itReset();
  disarmGoal();
  // A stage still to come has no pan buttons.
  for (const char* name : {"leftBtn", "rightBtn", "botmb"})
    if (Clip* b = c->childIfAny(name)) b->gotoAndStop(2);
  if (Clip* me = c->child("meBtn")) me->setVisible(false);
}

bool StageScene::call(std::string_view op) {
  // Built-in names come first, so a merge called "btnOn" would not be reached. Names that match
  // nothing go to callOwn(), whose answer tells the caller whether the operation is known.
  if (op == "Reset") {
    Reset();
  } else if (op == "btnOn") {
    btnOn();
  } else if (op == "btnOff") {
    btnOff();
  } else if (auto m = cfg_.merges.find(op); m != cfg_.merges.end()) {
    merge(m->second);
  } else {
    return callOwn(op);
  }
  return true;
}

// The merge: the bar emptied, the merged item given with the item window, the kinds whose
// condition holds made again (no window), and the bar laid out once.
void StageScene::merge(const Merge& m) {
  auto* c = dynamic_cast<StageController*>(parent());
  if (!c || ended_) return;
  c->itReset();
  // Only the window depends on this item being made. With picture 8, itWin goes to frame 2 and its
  // itMc to frame 8; the remakes and the layout below follow in any case.
  if (makeItem(*this, m.item)) {
    if (Clip* win = c->child("itWin")) {
      win->gotoAndStop(2);
      if (Clip* pic = win->child("itMc")) pic->gotoAndStop(m.picture);
    }
  }
  for (const Remake& again : m.remake)
    if (holds(again.when, this)) makeItem(*this, again.item);
  c->setup();
}

namespace {
bool holdsClip(const Clip& c, const Clip* wanted) {
  for (std::size_t i = 0; i < c.childCount(); ++i) {
    const Clip* k = c.childAt(i);
    // The wanted clip is only compared by address, so a pointer to a clip that is gone is simply
    // not found. A removed child is skipped with everything below it.
    if (!k->isRemoved() && (k == wanted || holdsClip(*k, wanted))) return true;
  }
  return false;
}
}  // namespace

void StageScene::btnOn() {
  // The hold counts only while the holder is still in the scene. A gate removed before its last
  // frame never releases it, and without this check the buttons would stay hidden.
  if (panHolder_ && holdsClip(*this, panHolder_)) return;
  panHolder_ = nullptr;
  Clip* c = parent();
  for (const char* name : {"leftBtn", "rightBtn"})
    if (Clip* b = c ? c->childIfAny(name) : nullptr) b->setVisible(true);
}

// Hiding pays no heed to the holder and leaves it set. Buttons the stage does not have are
// skipped.
void StageScene::btnOff() {
  Clip* c = parent();
  for (const char* name : {"leftBtn", "rightBtn"})
    if (Clip* b = c ? c->childIfAny(name) : nullptr) b->setVisible(false);
}

}  // namespace pel
