#pragma once

#include "RoleClip.h"

namespace pel {

class SceneContract;

// Common to the touchable scene clips: armed on frame 1 on the clip itself or on its hit child
// ("touchOn": "hMc"), and disarmed from the same clip. "sound" plays and "do" (steps) runs when
// the touch acts.
class TouchClip : public RoleClip {
 public:
  struct Config {
    std::string touchOn, sound;
    Steps act;
    FrameSteps at;
  };
  static Config readTouch(ParamSet& p);

  SceneContract* parentObject = nullptr;
  virtual void onTouchEnd(const Event& ev) = 0;

 protected:
  TouchClip(const ClipInit& init, Config c);
  Clip* touchClip() const;
  void entered(int frame) override;
  virtual void frame1();
  void arm();
  void disarm();
  void disarmOwn() override { disarm(); }
  void act();
  void sound();

  Config touch_;
};

// Touched once: sets the scene flag "flag" (default aflag), plays "sound", runs "do", shows
// frame 2.
class TapFlagClip : public TouchClip {
 public:
  struct Config {
    TouchClip::Config touch;
    std::string flag;
  };
  static Config readParams(ParamSet& p);
  explicit TapFlagClip(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;

 private:
  TapFlagClip(const ClipInit& init, Config c);
  std::string flag_;
};

// Touched: only a reaction. Runs "do", then goes to frame 2 (or plays from it with "play":
// true). A ReturnClip in frame 2 may bring it back to frame 1, which arms it again.
class TapProp : public TouchClip {
 public:
  struct Config {
    TouchClip::Config touch;
    bool play = false;
  };
  static Config readParams(ParamSet& p);
  explicit TapProp(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;

 private:
  TapProp(const ClipInit& init, Config c);
  bool play_;
};

// Touched while "when" holds (with "twoTouch": on the second touch, armed on frame 2): ends
// play, runs "do" and shows its failure frame ("failFrame", default 2, or 3 with two touches;
// "play": plays from it), which holds a FailureClip.
class TrapClip : public TouchClip {
 public:
  struct Config {
    TouchClip::Config touch;
    Conds when;
    bool twoTouch = false, play = false;
    FrameRef failFrame;
  };
  static Config readParams(ParamSet& p);
  explicit TrapClip(const ClipInit& init);
  void onTouchEnd(const Event& ev) override;

 private:
  TrapClip(const ClipInit& init, Config c);
  void entered(int frame) override;
  void disarmOwn() override;
  void onTouch2End(const Event& ev);
  void spring();
  Config cfg_;
};

// Reacts to touches and counts them in `flag`; the fourth touch goes to the failure frame 3.
// "resetInHandler": Reset() before going there (otherwise its frame 3 steps do). Every frame
// stops; frames past 3 are the stage's own, by "at" steps.
class TouchCounter : public TouchClip {
 public:
  struct Config {
    TouchClip::Config touch;
    bool resetInHandler = false;
  };
  static Config readParams(ParamSet& p);
  explicit TouchCounter(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  int flag = 0;
  void onTouchEnd(const Event& ev) override;

 private:
  TouchCounter(const ClipInit& init, Config c);
  void entered(int frame) override;
  void frame1() override;
  void disarmOwn() override;
  void onTouchEnd1(const Event& ev);
  bool resetInHandler_;
};

}  // namespace pel
