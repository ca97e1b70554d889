#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class DraggableItem;
class StageController;

// The give step: a new item of class `kind` added to the controller and its bar, the bar laid
// out, and the item window opened on `picture`. Once the scene's play has ended it gives nothing.
DraggableItem* giveItem(Clip& giver, const std::string& kind, int picture);
// The same without the item window and without laying out the bar (merges).
DraggableItem* makeItem(Clip& giver, const std::string& kind);

// Touched once (params "touchOn": "hMc" to take the touch on a hit child), it gives its item
// ("item", "picture"), sets the scene's item flag and the flags in "flags", and shows frame 2.
class Pickup : public Clip {
 public:
  explicit Pickup(const ClipInit& init);

  StageController* parentObject = nullptr;
  virtual void onTouchEnd(const Event& ev);

 protected:
  virtual void frame1();
  void taken();
  Clip* touchClip() const;
  void setFlags(const char* param);
};

// A Pickup that gives one part of a set ("partFlag"), or, when the flags in "partners" are all
// set, calls the scene's merge instead.
class PartPickup : public Pickup {
 public:
  explicit PartPickup(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;
};

// A Pickup standing in a neck slot; its taken frame empties the slot (its parent to frame 1).
class HeadPickup : public Pickup {
 public:
  explicit HeadPickup(const ClipInit& init);

 private:
  void frame2();
};

// An animation in a host's frame that gives its item on its last frame ("last"), sets the flags
// in "flags" (and the item flag unless "noItemFlag"), and may send its host to "hostThen".
class GiverClip : public Clip {
 public:
  explicit GiverClip(const ClipInit& init);

  StageController* parentObject = nullptr;
  DraggableItem* mc = nullptr;

 protected:
  virtual void lastFrame();

 private:
  void soundFrame();
};

// Touched once, it opens (frame 2) and so shows the pickup inside it; "sound" plays on opening.
class ItemContainer : public Clip {
 public:
  explicit ItemContainer(const ClipInit& init);

 private:
  void frame1();
  void frame2();
  void onTouchEnd(const Event& ev);
};

}  // namespace pel
