#include "DropTarget.h"

#include "StageScene.h"

namespace pel {

DropTarget::DropTarget(const ClipInit& init) : Clip(init) {
  for (int f = 1; f <= totalFrames(); ++f) script(f, &DropTarget::enter);
}

void DropTarget::enter() {
  stop();
  auto at = params().find("at");
  if (at == params().end()) return;
  auto act = at->find(std::to_string(currentFrame()));
  if (act == at->end()) return;
  StageScene* s = sceneOf(*this);
  if (!s) return;
  // Flags first: a frame that another clip enters next may read them.
  if (auto m = act->find("set"); m != act->end())
    for (auto& [k, v] : m->items()) s->set(k, v.is_boolean() ? int(v.get<bool>()) : v.get<int>());
  if (act->value("btnOff", false)) s->btnOff();
  if (act->value("btnOn", false)) s->btnOn();
  if (auto m = act->find("scene"); m != act->end())
    for (auto& [path, f] : m->items())
      if (Clip* c = s->find(path)) c->gotoAndStop(f.get<int>());
  if (act->value("reset", false)) s->Reset();
}

}  // namespace pel
