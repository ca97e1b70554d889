#pragma once

#include <map>
#include <string>

#include "runtime/Clip.h"

namespace pel {

class StageScene;

// An animation that plays on by itself and acts on some of its frames. Its actions come from
// the param "at": {"8": {"sound": "subeSE"}, "29": {"hide": ["nin1"]}, "46": {"scene":
// {"kabeMc": 3}}, "61": {"host": 3}}; "last" is its last scripted frame (default: its last
// frame), where it stops; "stopAt" lists further frames (numbers or labels) where it stops.
// Subclasses add what their frames do.
class TimedAnim : public Clip {
 public:
  explicit TimedAnim(const ClipInit& init);

 protected:
  // Runs on every frame that has actions or is the last scripted frame, after the actions.
  virtual void atFrame(int frame);
  int last() const { return last_; }
  bool stopsAt(int frame) const;
  StageScene* scene() const;
  // Makes atFrame() run on this frame too.
  void watch(int frame) { script(frame, &TimedAnim::onFrameScript); }

 private:
  void onFrameScript();
  int last_;
};

// A reaction inside a drop target's state frame; on its last frame it stops, sets the scene
// flag ("flag") and, with "pan": true, hides the pan buttons on its frame 1 and shows them then.
class GateClip : public TimedAnim {
 public:
  explicit GateClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

// A reaction whose last frame sends its host (its parent) to the frame "then".
class ReturnClip : public TimedAnim {
 public:
  explicit ReturnClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

// A looping clip that keeps the scene's "flag" (miflag) false on frame 1 and true from frame
// "trueFrom"; frame "loopAt" plays it again from frame 1.
class WatcherClip : public TimedAnim {
 public:
  explicit WatcherClip(const ClipInit& init);

 protected:
  void atFrame(int frame) override;
};

}  // namespace pel
