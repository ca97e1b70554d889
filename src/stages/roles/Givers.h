#pragma once

#include <string>
#include <vector>

#include "Animations.h"
#include "RoleClip.h"

namespace pel {

class HeldItem;
class StageController;

// Touched once (params "touchOn": "hMc" to take the touch on a hit child), it gives its item
// ("item", "picture"), sets the scene's item flag, runs "do" and shows frame 2.
// With "picks" it gives once a touch, as long as a pick's "when" holds: the first pick that
// holds gives and runs its own "do", then the common "do"; it stays on its frame and armed,
// and a touch when no pick holds gives nothing.
class Pickup : public RoleClip {
 public:
  struct Pick {
    Conds when;
    Steps act;
  };
  struct Config {
    std::string item, touchOn;
    int picture = 1;
    Steps act;
    std::vector<Pick> picks;
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);
  explicit Pickup(const ClipInit& init);

  StageController* parentObject = nullptr;
  virtual void onTouchEnd(const Event& ev);

 protected:
  Pickup(const ClipInit& init, Config c);
  void entered(int frame) override;
  void disarmOwn() override;
  Clip* touchClip() const;
  void pickOne(SceneContract* s);
  Config cfg_;
};

// A Pickup that gives one part of a set ("partFlag"), or, when "mergeWhen" holds, calls the
// scene's merge ("merge", default itm) instead.
class PartPickup : public Pickup {
 public:
  struct Config {
    Pickup::Config pickup;
    std::string partFlag, merge;
    Conds mergeWhen;
  };
  static Config readParams(ParamSet& p);
  explicit PartPickup(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;

 private:
  PartPickup(const ClipInit& init, Config c);
  std::string partFlag_, merge_;
  Conds mergeWhen_;
};

// A Pickup standing in a neck slot; its taken frame empties the slot (its parent to frame 1).
class HeadPickup : public Pickup {
 public:
  static Pickup::Config readParams(ParamSet& p) {
    Pickup::Config c = Pickup::readParams(p);
    if (!c.picks.empty()) p.reader().fail("picks", "a head is given once: no picks");
    return c;
  }
  explicit HeadPickup(const ClipInit& init);

 protected:
  void entered(int frame) override;
};

// An animation in a host's frame that on its last frame ("last") gives its item ("item",
// "picture"; optional) and sets the item flag, then runs its steps of that frame.
class GiverClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    std::string item;
    int picture = 1;
  };
  static Config readParams(ParamSet& p);
  explicit GiverClip(const ClipInit& init);

  StageController* parentObject = nullptr;
  HeldItem* mc = nullptr;

 protected:
  void atFrame(int frame) override;

 private:
  GiverClip(const ClipInit& init, Config c);
  std::string item_;
  int picture_;
};

// Touched once, it opens (frame 2) and so shows the pickup inside it; "sound" plays on opening.
class ItemContainer : public RoleClip {
 public:
  struct Config {
    std::string sound;
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);
  explicit ItemContainer(const ClipInit& init);

 private:
  void entered(int frame) override;
  void disarmOwn() override;
  void onTouchEnd(const Event& ev);
  Config cfg_;
};

}  // namespace pel
