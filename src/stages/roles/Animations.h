#pragma once

#include <string>

#include "RoleClip.h"

namespace pel {

// An animation that plays on by itself; "last" is its last scripted frame (default: its last
// frame), where it acts and stops, or plays on to "stop" (a later frame) and stops there;
// "stopAt" lists further frames (numbers or labels) where it stops; "at" gives the steps of its
// frames. Subclasses add what their frames do.
class TimedAnim : public RoleClip {
 public:
  struct Config {
    FrameRef last, stop;
    std::vector<FrameRef> stopAt;
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);
  explicit TimedAnim(const ClipInit& init);

 protected:
  TimedAnim(const ClipInit& init, Config c);
  // Runs on frame 1, the last frame and every frame that has steps or stops, before the steps.
  virtual void atFrame(int frame);
  void entered(int frame) override { atFrame(frame); }
  int last() const { return last_; }
  bool stopsAt(int frame) const;
  // Stops when the frame is one of its stop frames; the acting roles call it on their last.
  void stopIfDue(int frame) {
    if (stopsAt(frame)) stop();
  }

 private:
  int frameNumber(const FrameRef& f) const;
  Config cfg_;
  int last_, stop_;
};

// A reaction inside a drop target's state frame; on its last frame it stops, sets the scene
// flag ("flag") and, with "pan": true, hides the pan buttons on its frame 1 and shows them then
// ("panAtEnd": only shows them at the end). With "pan" it holds them hidden while it runs, so
// that closing the item window meanwhile does not bring them back.
class GateClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    std::string flag;
    bool pan = false, panAtEnd = false;
  };
  static Config readParams(ParamSet& p);
  explicit GateClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;

 private:
  GateClip(const ClipInit& init, Config c);
  std::string flag_;
  bool pan_, panAtEnd_;
};

// A reaction whose last frame sends its host (its parent) to the frame "then" (default 1).
class ReturnClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    FrameRef then;
  };
  static Config readParams(ParamSet& p);
  explicit ReturnClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;

 private:
  ReturnClip(const ClipInit& init, Config c);
  FrameRef then_;
};

// A looping clip that keeps the scene's "flag" (miflag) false from frame 1 and true from frame
// "trueFrom"; frame "loopAt" plays it again from frame 1.
class WatcherClip : public TimedAnim {
 public:
  struct Config {
    TimedAnim::Config anim;
    std::string flag;
    int trueFrom = 30, loopAt = 54;
  };
  static Config readParams(ParamSet& p);
  explicit WatcherClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;

 private:
  WatcherClip(const ClipInit& init, Config c);
  std::string flag_;
  int trueFrom_, loopAt_;
};

}  // namespace pel
