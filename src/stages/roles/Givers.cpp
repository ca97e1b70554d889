/*
 * Gives items to the player, on a touch or at the end of an animation, and opens containers on a
 * touch. The touched clips stop and arm their handler on entering frame 1; a touch takes the
 * handler off and moves them to frame 2, except for a Pickup with picks, which stays armed.
 * GiverClip needs no touch and gives from atFrame() on its last frame. Giving goes through
 * giveItem(), and the scene's item flag is shared by the givers.
 */
#include "Givers.h"

#include "frame/Common.h"
#include "frame/Give.h"
#include "frame/SceneContract.h"
#include "frame/StageController.h"

namespace pel {

namespace {
void setItemFlag(SceneContract* s) {
  // An empty flag name means a stage without items, so nothing is set.
  if (s && !s->itemFlag().empty()) s->set(s->itemFlag(), 1);
}
}  // namespace

// ---- Pickup

Pickup::Config Pickup::readParams(ParamSet& p) {
  Config c;
  c.item = p.item("item");
  c.picture = p.picture("picture");
  c.touchOn = p.selfChild("touchOn");
  c.act = p.steps("do");
  if (const nlohmann::json* picks = p.raw("picks")) {
    if (!picks->is_array() || picks->empty())
      p.reader().fail("picks", "expected a list of picks: {\"when\": ..., \"do\": [...]}");
    else
      for (std::size_t i = 0; i < picks->size(); ++i) {
        // The index becomes part of the parameter path, so a mistake in the second pick is
        // reported under "picks[1]".
        const std::string at = "picks[" + std::to_string(i) + "]";
        ParamSet pp((*picks)[i], p.reader(), at + ".");
        Pick pick;
        pick.when = pp.conds("when");
        if (pick.when.empty()) p.reader().fail(at, "needed: \"when\", the condition of this pick");
        pick.act = pp.steps("do");
        pp.finish();
        c.picks.push_back(std::move(pick));
      }
  }
  c.at = readAt(p);
  return c;
}

Pickup::Pickup(const ClipInit& init) : Pickup(init, readInit<Pickup>(init)) {}
Pickup::Pickup(const ClipInit& init, Config c) : RoleClip(init), cfg_(std::move(c)) {
  watch(1);
  if (totalFrames() >= 2) watch(2);  // a pickup with picks may have one frame only
  useAt(cfg_.at);
}

Clip* Pickup::touchClip() const {
  // Arming and disarming both ask here, so that they work on the same clip. The cast is needed
  // because the method is const but the handlers go on a mutable clip.
  return cfg_.touchOn.empty() ? const_cast<Pickup*>(this) : child(cfg_.touchOn);
}

void Pickup::entered(int frame) {
  stop();
  // Frame 2 is the taken state: stopped, with no touch armed. Entering frame 1 again arms the
  // pickup again.
  if (frame != 1) return;
  parentObject = controllerOf(*this);
  setTouchPointMode(*this);
  // Pickup::onTouchEnd is virtual, so this pointer reaches PartPickup's override too. Each off()
  // names the same pointer to match.
  on(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
}

void Pickup::disarmOwn() {
  off(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
}

void Pickup::onTouchEnd(const Event&) {
  SceneContract* s = sceneOf(*this);
  if (s && s->ended()) return;  // play is over: the pickup stays where it is
  if (!cfg_.picks.empty()) {
    pickOne(s);
    return;
  }
  if (giveItem(*this, cfg_.item, cfg_.picture)) {
    setItemFlag(s);
    run(cfg_.act);
  }
  // The pickup is used up whether or not an item was given; only the flag and the steps above
  // depend on that.
  off(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
  gotoAndStop(2);
}

// One touch of a pickup that gives more than once: it stays on its frame and armed.
void Pickup::pickOne(SceneContract* s) {
  for (const Pick& pick : cfg_.picks) {
    // The list order is the priority: when two picks hold, only the first is used, and the search
    // ends there even if giveItem() gives nothing.
    if (!holds(pick.when, s)) continue;
    if (giveItem(*this, cfg_.item, cfg_.picture)) {
      // The flag is set before the steps, so their conditions already see it.
      setItemFlag(s);
      run(pick.act);
      run(cfg_.act);
    }
    return;
  }
}

// ---- PartPickup

PartPickup::Config PartPickup::readParams(ParamSet& p) {
  Config c;
  // The common pickup parameters come from the same set, and picks are refused because the
  // override of onTouchEnd() does not look at them.
  c.pickup = Pickup::readParams(p);
  if (!c.pickup.picks.empty()) p.reader().fail("picks", "a part is given once: no picks");
  c.partFlag = p.field("partFlag", "", FieldType::Flag);
  if (c.partFlag.empty()) p.reader().fail("partFlag", "needed: the flag of this part");
  c.mergeWhen = p.conds("mergeWhen");
  if (c.mergeWhen.empty()) p.reader().fail("mergeWhen", "needed: when the set is complete");
  c.merge = p.text("merge", "itm");
  if (auto why = p.reader().op(c.merge)) p.reader().fail("merge", *why);
  return c;
}

PartPickup::PartPickup(const ClipInit& init) : PartPickup(init, readInit<PartPickup>(init)) {}
PartPickup::PartPickup(const ClipInit& init, Config c)
    : Pickup(init, std::move(c.pickup)),
      partFlag_(std::move(c.partFlag)),
      merge_(std::move(c.merge)),
      mergeWhen_(std::move(c.mergeWhen)) {}

void PartPickup::onTouchEnd(const Event&) {
  SceneContract* s = sceneOf(*this);
  if (s && s->ended()) return;
  // The condition is judged before this part's own flag is set, so it has to describe the other
  // parts. In a set of two, the first touch gives a part and sets its flag; the second finds the
  // condition true and merges, without giving its own part.
  if (s && holds(mergeWhen_, s)) {
    s->call(merge_);
  } else if (giveItem(*this, cfg_.item, cfg_.picture)) {
    if (s) s->set(partFlag_, 1);
  }
  off(touchClip(), EventKind::TouchEnd, &Pickup::onTouchEnd);
  // Reached after a merge as well as after a give. The flag has to follow the merge call, since
  // either way the player may now hold something.
  setItemFlag(s);
  run(cfg_.act);
  gotoAndStop(2);
}

// ---- HeadPickup

HeadPickup::HeadPickup(const ClipInit& init) : Pickup(init) {}

void HeadPickup::entered(int frame) {
  // The base stops this clip first; only then is the parent sent to another frame.
  Pickup::entered(frame);
  if (frame == 2)
    if (Clip* slot = parent()) slot->gotoAndStop(1);
}

// ---- GiverClip

GiverClip::Config GiverClip::readParams(ParamSet& p) {
  Config c;
  c.anim = TimedAnim::readParams(p);
  // A picture is read only along with an item. Without an item the clip is a plain animation with
  // steps.
  if (p.has("item")) {
    c.item = p.item("item");
    c.picture = p.picture("picture");
  }
  return c;
}

GiverClip::GiverClip(const ClipInit& init) : GiverClip(init, readInit<GiverClip>(init)) {}
GiverClip::GiverClip(const ClipInit& init, Config c)
    : TimedAnim(init, std::move(c.anim)), item_(std::move(c.item)), picture_(c.picture) {}

void GiverClip::atFrame(int frame) {
  if (frame != last()) {
    TimedAnim::atFrame(frame);
    return;
  }
  stopIfDue(frame);
  parentObject = controllerOf(*this);
  if (item_.empty()) return;
  // The result is kept for others to read and is null when nothing was given, in which case the
  // item flag stays as it was.
  mc = giveItem(*this, item_, picture_);
  if (mc) setItemFlag(sceneOf(*this));
}

// ---- ItemContainer

ItemContainer::Config ItemContainer::readParams(ParamSet& p) {
  Config c;
  c.sound = p.sound("sound");
  c.at = readAt(p);
  return c;
}

ItemContainer::ItemContainer(const ClipInit& init)
    : RoleClip(init), cfg_(readInit<ItemContainer>(init)) {
  watch(1);
  watch(2);
  useAt(cfg_.at);
}

void ItemContainer::entered(int frame) {
  stop();
  if (frame != 1) return;
  setTouchPointMode(*this);
  on(this, EventKind::TouchEnd, &ItemContainer::onTouchEnd);
}

void ItemContainer::disarmOwn() {
  off(this, EventKind::TouchEnd, &ItemContainer::onTouchEnd);
}

void ItemContainer::onTouchEnd(const Event&) {
  // Off before the jump, so one opening takes one touch; a return to frame 1 arms it again.
  off(this, EventKind::TouchEnd, &ItemContainer::onTouchEnd);
  if (!cfg_.sound.empty()) playSound(*this, cfg_.sound);
  gotoAndStop(2);
}

}  // namespace pel
