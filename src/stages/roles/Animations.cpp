#include "Animations.h"

#include "StageScene.h"
#include "frame/Common.h"

namespace pel {

TimedAnim::TimedAnim(const ClipInit& init) : Clip(init) {
  last_ = intParam("last", totalFrames());
  watch(1);
  if (auto at = params().find("at"); at != params().end())
    for (auto& [k, v] : at->items()) watch(std::stoi(k));
  watch(last_);
  if (auto st = params().find("stopAt"); st != params().end())
    for (const auto& f : *st) watch(f.is_string() ? frameOf(f.get<std::string>()) : f.get<int>());
}

bool TimedAnim::stopsAt(int frame) const {
  if (frame == last_) return true;
  if (auto st = params().find("stopAt"); st != params().end())
    for (const auto& f : *st)
      if ((f.is_string() ? frameOf(f.get<std::string>()) : f.get<int>()) == frame) return true;
  return false;
}

StageScene* TimedAnim::scene() const {
  return sceneOf(*this);
}

void TimedAnim::onFrameScript() {
  const int f = currentFrame();
  if (auto at = params().find("at"); at != params().end()) {
    auto act = at->find(std::to_string(f));
    if (act != at->end()) {
      if (auto s = act->find("sound"); s != act->end()) playSound(*this, s->get<std::string>());
      if (StageScene* sc = scene()) {
        if (auto h = act->find("hide"); h != act->end())
          for (const auto& p : *h)
            if (Clip* c = sc->find(p.get<std::string>())) c->setVisible(false);
        if (auto m = act->find("scene"); m != act->end())
          for (auto& [p, fr] : m->items())
            if (Clip* c = sc->find(p)) c->gotoAndStop(fr.get<int>());
      }
      if (auto h = act->find("host"); h != act->end())
        if (Clip* p = parent()) p->gotoAndStop(h->get<int>());
    }
  }
  if (!isRemoved() && currentFrame() == f) atFrame(f);
}

void TimedAnim::atFrame(int frame) {
  if (stopsAt(frame)) stop();
}

GateClip::GateClip(const ClipInit& init) : TimedAnim(init) {}

void GateClip::atFrame(int frame) {
  if (frame == 1 && params().value("pan", false))
    if (StageScene* s = scene()) s->btnOff();
  if (frame != last()) return;
  stop();
  StageScene* s = scene();
  if (!s) return;
  s->set(strParam("flag", "aflag"), 1);
  if (params().value("pan", false) || params().value("panAtEnd", false)) s->btnOn();
}

ReturnClip::ReturnClip(const ClipInit& init) : TimedAnim(init) {}

void ReturnClip::atFrame(int frame) {
  if (frame != last()) return;
  stop();
  if (Clip* host = parent()) host->gotoAndStop(intParam("then", 1));
}

WatcherClip::WatcherClip(const ClipInit& init) : TimedAnim(init) {
  watch(intParam("trueFrom", 30));
  watch(intParam("loopAt", 54));
}

void WatcherClip::atFrame(int frame) {
  StageScene* s = scene();
  const std::string flag = strParam("flag", "miflag");
  if (frame == 1 && s) s->set(flag, 0);
  if (frame == intParam("trueFrom", 30) && s) s->set(flag, 1);
  if (frame == intParam("loopAt", 54)) gotoAndPlay(1);
  if (stopsAt(frame)) stop();
}

}  // namespace pel
