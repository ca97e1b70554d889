#pragma once

#include "runtime/Clip.h"

namespace pel {

class StageScene;

// Common to the touchable scene clips: armed on frame 1 on the clip itself or on its hit child
// (param "touchOn"), and disarmed from the same clip.
class TouchClip : public Clip {
 public:
  explicit TouchClip(const ClipInit& init);
  StageScene* parentObject = nullptr;
  virtual void onTouchEnd(const Event& ev) = 0;

 protected:
  Clip* touchClip() const;
  virtual void frame1();
  void arm();
  void disarm();
  // Runs the scene steps of a param: {"scene": {"gai": 2}, "play": {"zamc": 2}, "call": "syuOff"}.
  void sceneSteps(const char* param);
  void sound();
};

// Touched once: sets the scene flag "flag", plays "sound", shows frame 2.
class TapFlagClip : public TouchClip {
 public:
  explicit TapFlagClip(const ClipInit& init);

 public:
  void onTouchEnd(const Event& ev) override;
};

// Touched: only a reaction. Goes to frame 2 (or plays from it with "play": true); "steps" run
// first. A ReturnClip in frame 2 may bring it back to frame 1, which arms it again.
class TapProp : public TouchClip {
 public:
  explicit TapProp(const ClipInit& init);

 public:
  void onTouchEnd(const Event& ev) override;
};

// Touched (while "when" holds; with "twoTouch" on the second touch): ends play and shows its
// failure frame ("failFrame", default 2), which holds a FailureClip.
class TrapClip : public TouchClip {
 public:
  explicit TrapClip(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;

 private:
  void frame2();
  void onTouch2End(const Event& ev);
  void spring();
};

// Reacts to touches and counts them in `flag`; the fourth touch goes to the failure frame 3.
// "resetInHandler": Reset() before going there (otherwise frame 3 calls it, "resetOnFrame3").
// "fed": frame 4 gives "item"/"picture" on a touch and goes to frame 5.
class TouchCounter : public TouchClip {
 public:
  explicit TouchCounter(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  int flag = 0;
  void onTouchEnd(const Event& ev) override;

 private:
  void onTouchEnd1(const Event& ev);
  void frame1() override;
  void frame2();
  void frame3();
  void frame4();
  void frame5();
};

}  // namespace pel
