/*
 * Plays animations that act when certain frames are entered. The TimedAnim constructor resolves
 * the configured frames and registers them with RoleClip, whose entered() hook leads to the
 * virtual atFrame(). GateClip and ReturnClip leave earlier frames to the base's stop check and do
 * their own work on last(), on the scene or on the parent clip. WatcherClip goes by two frames of
 * its own instead and restarts itself. Steps from "at" run after atFrame() has returned.
 */
#include "Animations.h"

#include <algorithm>

#include "frame/SceneContract.h"

namespace pel {

TimedAnim::Config TimedAnim::readParams(ParamSet& p) {
  Config c;
  c.last = p.frame("last", FrameRef{});
  c.stop = p.frame("stop", FrameRef{});
  c.stopAt = p.frames("stopAt");
  c.at = readAt(p);
  return c;
}

TimedAnim::TimedAnim(const ClipInit& init) : TimedAnim(init, readInit<TimedAnim>(init)) {}
TimedAnim::TimedAnim(const ClipInit& init, Config c) : RoleClip(init), cfg_(std::move(c)) {
  // last_ must be known first, as stop_ is derived from it. With last 30 and stop 35 the clip acts
  // on 30 and plays on to 35; with no stop given it acts and stops on 30.
  last_ = cfg_.last.empty() ? totalFrames() : frameNumber(cfg_.last);
  // A stop frame before the last would stop the clip before it acts: it stops on its last.
  stop_ = cfg_.stop.empty() ? last_ : std::max(last_, frameNumber(cfg_.stop));
  watch(1);
  watch(last_);
  watch(stop_);
  for (const FrameRef& f : cfg_.stopAt) watch(frameNumber(f));
  useAt(cfg_.at);
}

int TimedAnim::frameNumber(const FrameRef& f) const {
  // A label wins over a number, and a label the clip does not have counts as its final frame.
  return f.label.empty() ? f.number : def().frameOf(f.label).value_or(totalFrames());
}

bool TimedAnim::stopsAt(int frame) const {
  if (frame == stop_) return true;
  for (const FrameRef& f : cfg_.stopAt)
    if (frameNumber(f) == frame) return true;
  return false;
}

void TimedAnim::atFrame(int frame) {
  if (stopsAt(frame)) stop();
}

// ---- GateClip

GateClip::Config GateClip::readParams(ParamSet& p) {
  Config c;
  c.anim = TimedAnim::readParams(p);
  c.flag = p.field("flag", "aflag", FieldType::Flag);
  c.pan = p.boolean("pan", false);
  c.panAtEnd = p.boolean("panAtEnd", false);
  return c;
}

GateClip::GateClip(const ClipInit& init) : GateClip(init, readInit<GateClip>(init)) {}
GateClip::GateClip(const ClipInit& init, Config c)
    : TimedAnim(init, std::move(c.anim)),
      flag_(std::move(c.flag)),
      pan_(c.pan),
      panAtEnd_(c.panAtEnd) {}

void GateClip::atFrame(int frame) {
  if (frame == 1 && pan_)
    if (SceneContract* s = scene()) {
      s->holdPan(this);
      s->btnOff();
    }
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  // With a later stop frame this does not stop the clip, so the flag below is set while the
  // animation still plays on.
  stopIfDue(frame);
  SceneContract* s = scene();
  if (!s) return;
  s->set(flag_, 1);
  // The hold must go before btnOn(): the scene ignores btnOn() while the holding clip is still
  // among its children.
  if (pan_) s->holdPan(nullptr);
  if (pan_ || panAtEnd_) s->btnOn();
}

// ---- ReturnClip

ReturnClip::Config ReturnClip::readParams(ParamSet& p) {
  Config c;
  c.anim = TimedAnim::readParams(p);
  c.then = FrameRef{1, ""};
  if (const nlohmann::json* t = p.raw("then")) {
    if (readFrameRef(*t, c.then, p.reader(), "then"))
      if (auto why = p.reader().target("host", &c.then)) p.reader().fail("then", *why);
  }
  return c;
}

ReturnClip::ReturnClip(const ClipInit& init) : ReturnClip(init, readInit<ReturnClip>(init)) {}
ReturnClip::ReturnClip(const ClipInit& init, Config c)
    : TimedAnim(init, std::move(c.anim)), then_(std::move(c.then)) {}

void ReturnClip::atFrame(int frame) {
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  stopIfDue(frame);
  if (Clip* host = parent()) gotoFrame(*host, then_, false);
}

// ---- WatcherClip

WatcherClip::Config WatcherClip::readParams(ParamSet& p) {
  Config c;
  c.anim = TimedAnim::readParams(p);
  c.flag = p.field("flag", "miflag", FieldType::Flag);
  c.trueFrom = p.integer("trueFrom", 30, 1);
  c.loopAt = p.integer("loopAt", 54, 1);
  return c;
}

WatcherClip::WatcherClip(const ClipInit& init) : WatcherClip(init, readInit<WatcherClip>(init)) {}
WatcherClip::WatcherClip(const ClipInit& init, Config c)
    : TimedAnim(init, std::move(c.anim)),
      flag_(std::move(c.flag)),
      trueFrom_(c.trueFrom),
      loopAt_(c.loopAt) {
  // The base watches only frame 1, the last frame and the stop frames, so these two have to be
  // added.
  watch(trueFrom_);
  watch(loopAt_);
}

void WatcherClip::atFrame(int frame) {
  SceneContract* s = scene();
  // With the defaults 30 and 54 the flag is 0 on frames 1 to 29 and 1 from 30 on, until frame 54
  // jumps back to 1 and clears it.
  if (frame == 1 && s) s->set(flag_, 0);
  if (frame == trueFrom_ && s) s->set(flag_, 1);
  if (frame == loopAt_) {
    // The loop frame may be the clip's last, where an animation would stop: it plays on.
    gotoAndPlay(1);
    return;
  }
  if (stopsAt(frame)) stop();
}

}  // namespace pel
