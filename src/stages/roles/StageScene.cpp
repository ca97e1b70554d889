#include "StageScene.h"

#include "frame/Common.h"
#include "frame/StageController.h"

namespace pel {

StageScene::StageScene(const ClipInit& init) : Clip(init) {
  itemFlag_ = strParam("itemFlag", "itemflag");
  script(2, &StageScene::frame2);
}

StageScene* sceneOf(const Clip& c) {
  for (Clip* p = c.parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<StageScene*>(p)) return s;
  return nullptr;
}

StageController* controllerOf(const Clip& c) {
  for (Clip* p = c.parent(); p; p = p->parent())
    if (auto* s = dynamic_cast<StageController*>(p)) return s;
  return nullptr;
}

int StageScene::get(std::string_view name) const {
  auto it = fields_.find(name);
  return it == fields_.end() ? 0 : it->second;
}

void StageScene::set(std::string_view name, int v) {
  auto it = fields_.find(name);
  if (it == fields_.end())
    fields_.emplace(std::string(name), v);
  else
    it->second = v;
}

bool StageScene::holds(const std::vector<std::string>& conds) const {
  for (const std::string& c : conds) {
    bool negated = !c.empty() && c[0] == '!';
    if (flag(negated ? std::string_view(c).substr(1) : std::string_view(c)) == negated)
      return false;
  }
  return true;
}

bool StageScene::field(std::string_view name, std::string& out) const {
  if (name == "ended") return reportField(out, ended_);
  if (name == "kinokoList") {
    out.clear();
    for (int k : kinokoList) out += (out.empty() ? "" : ",") + std::to_string(k);
    return true;
  }
  auto ints = params().find("ints");
  bool isInt = false;
  if (ints != params().end())
    for (const auto& n : *ints) isInt = isInt || n == name;
  if (isInt) return reportField(out, get(name));
  return reportField(out, flag(name));
}

void StageScene::frame2() {
  stop();
  fields_.clear();
  kinokoList.clear();
  if (auto st = params().find("start"); st != params().end())
    for (auto& [k, v] : st->items()) set(k, v.is_boolean() ? int(v.get<bool>()) : v.get<int>());
  parentObject = dynamic_cast<StageController*>(parent());
  setTouchPointMode(*this);
  armGoal();
}

Clip* StageScene::goal() const {
  return child(strParam("goal", "dBox"));
}

Clip* StageScene::goalTouch() const {
  Clip* g = goal();
  std::string on = strParam("goalOn", "");
  return g && !on.empty() ? g->child(on) : g;
}

void StageScene::armGoal() {
  on(goalTouch(), EventKind::TouchEnd, &StageScene::dBoxTouchEnd);
}

void StageScene::disarmGoal() {
  off(goalTouch(), EventKind::TouchEnd, &StageScene::dBoxTouchEnd);
}

namespace {
std::vector<std::string> conds(const nlohmann::json& rule) {
  std::vector<std::string> out;
  if (auto it = rule.find("when"); it != rule.end())
    for (const auto& c : *it) out.push_back(c.get<std::string>());
  return out;
}
}  // namespace

void StageScene::dBoxTouchEnd(const Event&) {
  auto success = params().find("success");
  if (success != params().end() && holds(conds(*success))) {
    endAt(success->value("frame", 2));
    return;
  }
  auto rules = params().find("else");
  if (rules == params().end()) return;
  for (const auto& rule : *rules) {
    if (!holds(conds(rule))) continue;
    if (rule.contains("refuse")) {
      if (Clip* g = goal()) g->gotoAndStop(rule["refuse"].get<int>());
    } else if (rule.contains("fail")) {
      endAt(rule["fail"].get<int>());
    }
    // Other scene clips sent to a frame (whose own script may end play).
    if (auto m = rule.find("scene"); m != rule.end())
      for (auto& [path, f] : m->items())
        if (Clip* c = find(path)) c->gotoAndStop(f.get<int>());
    return;  // a rule without an outcome is "nothing"
  }
}

void StageScene::endAt(int frame) {
  if (Clip* g = goal()) g->gotoAndStop(frame);
  Reset();
}

void StageScene::Reset() {
  ended_ = true;
  auto* c = dynamic_cast<StageController*>(parent());
  if (!c) return;
  if (!itemFlag_.empty() && flag(itemFlag_)) c->itReset();
  disarmGoal();
  for (const char* name : {"leftBtn", "rightBtn", "botmb"})
    if (Clip* b = c->child(name)) b->gotoAndStop(2);
  if (Clip* me = c->child("meBtn")) me->setVisible(false);
}

void StageScene::merge(const std::string& which) {
  rt().warn("clip class " + className() + " has no merge " + which);
}

void StageScene::call(const std::string& op) {
  rt().warn("clip class " + className() + " has no operation " + op);
}

void StageScene::btnOn() {
  Clip* c = parent();
  for (const char* name : {"leftBtn", "rightBtn"})
    if (Clip* b = c ? c->child(name) : nullptr) b->setVisible(true);
}

void StageScene::btnOff() {
  Clip* c = parent();
  for (const char* name : {"leftBtn", "rightBtn"})
    if (Clip* b = c ? c->child(name) : nullptr) b->setVisible(false);
}

}  // namespace pel
