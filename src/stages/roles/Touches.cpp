#include "Touches.h"

#include "Givers.h"
#include "StageScene.h"
#include "frame/Common.h"

namespace pel {

// ---- TouchClip

TouchClip::TouchClip(const ClipInit& init) : Clip(init) {
  script(1, &TouchClip::frame1);
}

Clip* TouchClip::touchClip() const {
  std::string on = strParam("touchOn", "");
  return on.empty() ? const_cast<TouchClip*>(this) : child(on);
}

void TouchClip::frame1() {
  stop();
  parentObject = sceneOf(*this);
  setTouchPointMode(*this);
  arm();
}

void TouchClip::arm() {
  on(touchClip(), EventKind::TouchEnd, &TouchClip::onTouchEnd);
}
void TouchClip::disarm() {
  off(touchClip(), EventKind::TouchEnd, &TouchClip::onTouchEnd);
}

void TouchClip::sound() {
  if (std::string s = strParam("sound", ""); !s.empty()) playSound(*this, s);
}

void TouchClip::sceneSteps(const char* param) {
  auto p = params().find(param);
  StageScene* s = sceneOf(*this);
  if (p == params().end() || !s) return;
  if (auto m = p->find("scene"); m != p->end())
    for (auto& [path, f] : m->items())
      if (Clip* c = s->find(path)) c->gotoAndStop(f.get<int>());
  if (auto m = p->find("play"); m != p->end())
    for (auto& [path, f] : m->items())
      if (Clip* c = s->find(path)) c->gotoAndPlay(f.get<int>());
  if (auto m = p->find("call"); m != p->end()) s->call(m->get<std::string>());
}

// ---- TapFlagClip

TapFlagClip::TapFlagClip(const ClipInit& init) : TouchClip(init) {}

void TapFlagClip::onTouchEnd(const Event&) {
  if (StageScene* s = sceneOf(*this)) s->set(strParam("flag", "aflag"), 1);
  sound();
  disarm();
  gotoAndStop(2);
}

// ---- TapProp

TapProp::TapProp(const ClipInit& init) : TouchClip(init) {}

void TapProp::onTouchEnd(const Event&) {
  disarm();
  sound();
  sceneSteps("steps");
  if (params().value("play", false))
    gotoAndPlay(2);
  else
    gotoAndStop(2);
}

// ---- TrapClip

TrapClip::TrapClip(const ClipInit& init) : TouchClip(init) {
  if (params().value("twoTouch", false)) script(2, &TrapClip::frame2);
}

void TrapClip::onTouchEnd(const Event&) {
  StageScene* s = sceneOf(*this);
  std::vector<std::string> when;
  if (auto w = params().find("when"); w != params().end())
    for (const auto& c : *w) when.push_back(c.get<std::string>());
  if (s && !s->holds(when)) return;  // acts only while its condition holds; stays armed
  disarm();
  if (params().value("twoTouch", false)) {
    gotoAndStop(2);
    return;
  }
  spring();
}

void TrapClip::frame2() {
  stop();
  on(touchClip(), EventKind::TouchEnd, &TrapClip::onTouch2End);
}

void TrapClip::onTouch2End(const Event&) {
  off(touchClip(), EventKind::TouchEnd, &TrapClip::onTouch2End);
  spring();
}

void TrapClip::spring() {
  StageScene* s = sceneOf(*this);
  if (s) s->Reset();
  sound();
  sceneSteps("steps");
  int fail = intParam("failFrame", params().value("twoTouch", false) ? 3 : 2);
  if (params().value("play", false))
    gotoAndPlay(fail);
  else
    gotoAndStop(fail);
}

// ---- TouchCounter

TouchCounter::TouchCounter(const ClipInit& init) : TouchClip(init) {
  script(2, &TouchCounter::frame2);
  script(3, &TouchCounter::frame3);
  if (totalFrames() >= 5) {
    script(4, &TouchCounter::frame4);
    script(5, &TouchCounter::frame5);
  }
}

void TouchCounter::frame1() {
  stop();
  parentObject = sceneOf(*this);
  setTouchPointMode(*this);
  on(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
}

void TouchCounter::onTouchEnd1(const Event&) {
  off(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
  if (flag >= 3) {
    if (params().value("resetInHandler", false))
      if (StageScene* s = sceneOf(*this)) s->Reset();
    gotoAndStop(3);
  } else {
    gotoAndStop(2);
  }
}

void TouchCounter::frame2() {
  stop();
  ++flag;
}

void TouchCounter::frame3() {
  stop();
  if (params().value("resetOnFrame3", false))
    if (StageScene* s = sceneOf(*this)) s->Reset();
}

void TouchCounter::frame4() {
  stop();
  off(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
  on(touchClip(), EventKind::TouchEnd, &TouchClip::onTouchEnd);
}

void TouchCounter::onTouchEnd(const Event&) {
  StageScene* s = sceneOf(*this);
  if (giveItem(*this, strParam("item"), intParam("picture")) && s) {
    if (!s->itemFlag().empty()) s->set(s->itemFlag(), 1);
    if (auto f = params().find("flags"); f != params().end())
      for (const auto& name : *f) s->set(name.get<std::string>(), 1);
  }
  off(touchClip(), EventKind::TouchEnd, &TouchClip::onTouchEnd);
  gotoAndStop(5);
}

void TouchCounter::frame5() {
  stop();
}

bool TouchCounter::field(std::string_view name, std::string& out) const {
  if (name == "flag") return reportField(out, flag);
  return false;
}

}  // namespace pel
