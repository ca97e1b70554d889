/*
 * Turns a finished touch on a scene clip into a scene flag, a reaction, a trap or a count. The
 * constructors take the params, watch the frames they need and hook up the "at" steps; arriving on
 * frame 1 then stops the clip, looks up the scene and registers the touch handler. A handler takes
 * itself off before it changes frame, so one arming gives one reaction and the next needs a new
 * arrival on frame 1. TrapClip can wait for a second touch on frame 2, and TouchCounter keeps its
 * count across returns to frame 1.
 */
#include "Touches.h"

#include "frame/Common.h"
#include "frame/SceneContract.h"

namespace pel {

// ---- TouchClip

TouchClip::Config TouchClip::readTouch(ParamSet& p) {
  Config c;
  c.touchOn = p.selfChild("touchOn");
  c.sound = p.sound("sound");
  c.act = p.steps("do");
  c.at = readAt(p);
  return c;
}

TouchClip::TouchClip(const ClipInit& init, Config c) : RoleClip(init), touch_(std::move(c)) {
  watch(1);
}

Clip* TouchClip::touchClip() const {
  // Both arm and disarm go through this lookup, so the handler comes off the clip it was put on.
  // The const_cast is needed because a const method hands out a mutable Clip.
  return touch_.touchOn.empty() ? const_cast<TouchClip*>(this) : child(touch_.touchOn);
}

void TouchClip::entered(int frame) {
  if (frame == 1) frame1();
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
  if (!touch_.sound.empty()) playSound(*this, touch_.sound);
}

void TouchClip::act() {
  run(touch_.act);
}

// ---- TapFlagClip

TapFlagClip::Config TapFlagClip::readParams(ParamSet& p) {
  Config c;
  c.touch = readTouch(p);
  c.flag = p.field("flag", "aflag", FieldType::Flag);
  return c;
}

TapFlagClip::TapFlagClip(const ClipInit& init) : TapFlagClip(init, readInit<TapFlagClip>(init)) {}
TapFlagClip::TapFlagClip(const ClipInit& init, Config c)
    : TouchClip(init, std::move(c.touch)), flag_(std::move(c.flag)) {
  // Read from touch_, because c.touch has already been moved into the base.
  useAt(touch_.at);
}

void TapFlagClip::onTouchEnd(const Event&) {
  // The flag is set first, so the "do" steps run by act() already find it set.
  if (SceneContract* s = sceneOf(*this)) s->set(flag_, 1);
  sound();
  disarm();
  act();
  gotoAndStop(2);
}

// ---- TapProp

TapProp::Config TapProp::readParams(ParamSet& p) {
  Config c;
  c.touch = readTouch(p);
  c.play = p.boolean("play", false);
  return c;
}

TapProp::TapProp(const ClipInit& init) : TapProp(init, readInit<TapProp>(init)) {}
TapProp::TapProp(const ClipInit& init, Config c)
    : TouchClip(init, std::move(c.touch)), play_(c.play) {
  useAt(touch_.at);
}

void TapProp::onTouchEnd(const Event&) {
  disarm();
  sound();
  act();
  if (play_)
    gotoAndPlay(2);
  else
    gotoAndStop(2);
}

// ---- TrapClip

TrapClip::Config TrapClip::readParams(ParamSet& p) {
  Config c;
  c.touch = readTouch(p);
  c.when = p.conds("when");
  c.twoTouch = p.boolean("twoTouch", false);
  c.play = p.boolean("play", false);
  // Must come after twoTouch, which decides the default: with one touch the trap fails on frame 2;
  // with two, frame 2 waits for the second touch and the failure moves to frame 3.
  c.failFrame = p.frame("failFrame", FrameRef{c.twoTouch ? 3 : 2, ""});
  return c;
}

TrapClip::TrapClip(const ClipInit& init) : TrapClip(init, readInit<TrapClip>(init)) {}
// The base takes c.touch before cfg_ takes the rest, so cfg_.touch is left moved-from; touch
// settings must be read from touch_.
TrapClip::TrapClip(const ClipInit& init, Config c)
    : TouchClip(init, std::move(c.touch)), cfg_(std::move(c)) {
  if (cfg_.twoTouch) watch(2);
  useAt(touch_.at);
}

void TrapClip::onTouchEnd(const Event&) {
  // Returning ahead of disarm() keeps the handler on, so a later touch tests the condition afresh.
  if (!holds(cfg_.when, sceneOf(*this))) return;  // acts only while its condition holds
  disarm();
  if (cfg_.twoTouch) {
    gotoAndStop(2);
    return;
  }
  spring();
}

void TrapClip::entered(int frame) {
  TouchClip::entered(frame);
  if (frame == 2 && cfg_.twoTouch) {
    stop();
    on(touchClip(), EventKind::TouchEnd, &TrapClip::onTouch2End);
  }
}

// Either handler may be the one in place, depending on whether the clip waits on frame 1 or 2, so
// both are taken off.
void TrapClip::disarmOwn() {
  disarm();
  off(touchClip(), EventKind::TouchEnd, &TrapClip::onTouch2End);
}

// The condition was tested at the first touch and is not tested again here.
void TrapClip::onTouch2End(const Event&) {
  off(touchClip(), EventKind::TouchEnd, &TrapClip::onTouch2End);
  spring();
}

void TrapClip::spring() {
  if (SceneContract* s = sceneOf(*this)) s->Reset();
  sound();
  act();
  gotoFrame(*this, cfg_.failFrame, cfg_.play);
}

// ---- TouchCounter

TouchCounter::Config TouchCounter::readParams(ParamSet& p) {
  Config c;
  c.touch = readTouch(p);
  c.resetInHandler = p.boolean("resetInHandler", false);
  return c;
}

TouchCounter::TouchCounter(const ClipInit& init)
    : TouchCounter(init, readInit<TouchCounter>(init)) {}
TouchCounter::TouchCounter(const ClipInit& init, Config c)
    : TouchClip(init, std::move(c.touch)), resetInHandler_(c.resetInHandler) {
  for (int f = 2; f <= totalFrames(); ++f) watch(f);
  useAt(touch_.at);
}

// Replaces the base version without calling it, since every watched frame stops here. The count
// rises on arrival in frame 2, not in the touch handler, so any other way into frame 2 counts as
// well.
void TouchCounter::entered(int frame) {
  stop();
  if (frame == 1) frame1();
  if (frame == 2) ++flag;
}

void TouchCounter::frame1() {
  parentObject = sceneOf(*this);
  setTouchPointMode(*this);
  // Registered directly, not through arm(), which would register onTouchEnd; disarmOwn and the
  // handler must name this same function to take it off.
  on(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
}

void TouchCounter::disarmOwn() {
  off(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
}

void TouchCounter::onTouchEnd(const Event& ev) {
  onTouchEnd1(ev);
}

void TouchCounter::onTouchEnd1(const Event&) {
  off(touchClip(), EventKind::TouchEnd, &TouchCounter::onTouchEnd1);
  // Three touches, each followed by a return to frame 1, bring flag from 0 to 3 by way of frame 2;
  // the fourth finds 3 and goes to frame 3.
  if (flag >= 3) {
    if (resetInHandler_)
      if (SceneContract* s = sceneOf(*this)) s->Reset();
    gotoAndStop(3);
  } else {
    gotoAndStop(2);
  }
}

bool TouchCounter::field(std::string_view name, std::string& out) const {
  if (name == "flag") return reportField(out, flag);
  return false;
}

}  // namespace pel
