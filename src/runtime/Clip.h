#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ClipDef.h"
#include "runtime/Event.h"
#include "runtime/Geometry.h"
#include "runtime/Listeners.h"

namespace pel {

class Runtime;

// What a clip is made from: its class definition, its instance name and the span that placed
// it (none for clips that code creates).
struct ClipInit {
  Runtime* rt = nullptr;
  const ClipDef* def = nullptr;
  std::string name;
  const Span* span = nullptr;
  nlohmann::json params = nlohmann::json::object();
};

// A node of the display tree: a timeline of numbered (and labelled) frames with named children
// placed by the authored content, frame scripts and listeners attached by code.
//
// Frame rules:
// - Frames count from 1. Entering a frame runs its script once per entry, by advance or by a
//   goto; a goto to the frame already shown runs nothing and only sets playing or stopped.
// - Entering frame f: children whose span does not hold f are removed; children whose span
//   starts to hold f are created (with their own frame-1 children); the first-frame scripts
//   of the new clips run innermost first, siblings bottom first; then this clip's script for f.
// - A goto is synchronous: all of the above has happened when the call returns. A goto made
//   while an outer frame entry is still running its first-frame scripts (a first-frame script
//   that moves its parent, say) first runs the first-frame scripts still waiting in the moved
//   clip's subtree, so every child of the new frame has run its script before the call returns.
// - Frame entries nest (a script moves a clip whose script moves another ...) up to a fixed
//   depth; a goto beyond it is refused with one logged error naming the clips and frames.
class Clip : public EventSource {
 public:
  explicit Clip(const ClipInit& init);
  ~Clip() override;
  Clip* asClip() override { return this; }

  // ---- identity and tree
  const std::string& name() const { return name_; }
  const ClipDef& def() const { return *def_; }
  const std::string& className() const { return def_->name; }
  const nlohmann::json& params() const { return params_; }
  int intParam(std::string_view key, int fallback = 0) const;
  std::string strParam(std::string_view key, std::string_view fallback = "") const;
  // A param that is not true or false reads as the fallback; no param read throws.
  bool boolParam(std::string_view key, bool fallback = false) const;
  Runtime& rt() const { return *rt_; }
  Clip* parent() const { return parent_; }
  // The root timeline (the child of the stage).
  Clip* root() const;
  // The n-th ancestor: 1 = parent, 2 = grandparent ...
  Clip* ancestor(int n) const;
  // The named child on the current frame, or nullptr when the current frame does not hold it.
  // A child that a handler needs: its absence is a mistake and is logged once, naming this
  // clip's class, its path and the name. Where absence is a normal case, use childIfAny.
  Clip* child(std::string_view name) const;
  Clip* childIfAny(std::string_view name) const;
  template <class T>
  T* childAs(std::string_view name) const {
    return dynamic_cast<T*>(child(name));
  }
  // A dot-separated chain of names from this clip ("dBox.hMc"); "*" matches any one child.
  // find logs a chain that does not resolve, like child; findIfAny is silent.
  Clip* find(std::string_view path) const;
  Clip* findIfAny(std::string_view path) const;
  // Instance names below the root joined by dots, as the test driver names clips ("game.bg";
  // "root" and "stage" for those two); an unnamed clip shows its class in parentheses.
  std::string path() const;
  std::size_t childCount() const { return children_.size(); }
  Clip* childAt(std::size_t i) const { return children_[i].get(); }
  bool isRemoved() const { return removed_; }
  bool isCodeCreated() const { return span_ == nullptr; }

  // ---- timeline
  int currentFrame() const { return frame_; }
  // The frame shown before the last frame change (0: it has not changed frame since it was
  // made), whether the clip was playing there, and whether that change was its own playing on
  // rather than a goto.
  int previousFrame() const { return prevFrame_; }
  bool playedBefore() const { return prevPlaying_; }
  bool playedHere() const { return playedHere_; }
  int totalFrames() const { return def_->frames; }
  bool isPlaying() const { return playing_; }
  const std::string* currentLabel() const { return def_->labelOf(frame_); }
  void gotoAndStop(int frame);
  void gotoAndStop(std::string_view label);
  void gotoAndPlay(int frame);
  void gotoAndPlay(std::string_view label);
  void stop();
  void play();
  // One frame on; nothing on the last frame.
  void nextFrame();

  // ---- display properties (stage units, degrees); values that code sets stay as set
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double v);
  void setY(double v);
  double scaleX() const { return sx_; }
  double scaleY() const { return sy_; }
  void setScale(double sx, double sy);
  double rotation() const { return rot_; }
  void setRotation(double deg);
  double alpha() const { return alpha_; }
  void setAlpha(double a);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  // A touch-transparent clip and its subtree are never the target of a touch.
  void setTouchTransparent(bool t) { touchTransparent_ = t; }
  bool touchTransparent() const { return touchTransparent_; }
  // Visible and every ancestor visible.
  bool shownOnStage() const;

  // ---- children that code creates: drawn above every authored child, kept across frame changes
  Clip* addChild(std::unique_ptr<Clip> c);
  // Takes a child (and its subtree) out of the tree at once. No leave operation runs.
  void removeChild(Clip* c);

  // ---- geometry
  Affine localMatrix() const;
  Affine stageMatrix() const;
  // All that the current frame and the visible descendants draw, in stage coordinates.
  Rect bounds() const;
  bool hitTestObject(const Clip& other) const { return bounds().overlaps(other.bounds()); }
  void stageToLocal(double sx, double sy, double& lx, double& ly) const;
  void localToStage(double lx, double ly, double& sx, double& sy) const;
  // The topmost clip at a stage point within this subtree, or nullptr.
  Clip* hitTest(double sx, double sy);

  // ---- drag by touch point
  void startTouchDrag(int touchId);
  void stopTouchDrag(int touchId);

  // ---- listeners; this clip is the owner. Arming on a null source adds nothing and is logged
  // (the clip or service it meant is absent); removing from a null source does nothing.
  template <class T>
  void on(EventSource* src, EventKind kind, void (T::*fn)(const Event&)) {
    if (!src) return warnNoSource(kind);
    registry().add(src, kind, this, HandlerKey::of(fn), &thunkEv<T>);
  }
  template <class T>
  void on(EventSource* src, EventKind kind, void (T::*fn)()) {
    if (!src) return warnNoSource(kind);
    registry().add(src, kind, this, HandlerKey::of(fn), &thunkNoArg<T>);
  }
  template <class F>
  void off(EventSource* src, EventKind kind, F fn) {
    registry().remove(src, kind, this, HandlerKey::of(fn));
  }
  template <class F>
  bool hasListener(EventSource* src, EventKind kind, F fn) const {
    return registry().has(src, kind, const_cast<Clip*>(this), HandlerKey::of(fn));
  }

  // ---- fields for the driver (`expect field`): behaviour classes report their state fields
  virtual bool field(std::string_view name, std::string& out) const;

  // Per-frame update of authored tweens; used by the runtime.
  void applyKeys();
  // Runs the first-frame scripts of a newly built subtree (innermost first); used by the runtime.
  void runFirstFrameScripts();
  // Whether this clip's first-frame script is still to run (or to be skipped).
  bool firstScriptPending() const { return !firstScriptDone_; }

  // Drawing: the graphic spans of the current frame and the children, bottom first.
  struct Item {
    const Span* span;  // graphic span, or nullptr for a child
    Clip* child;
  };
  const std::vector<Item>& displayList() const { return display_; }

  std::uint64_t createdTick() const { return createdTick_; }
  std::uint64_t movedTick() const { return movedTick_; }
  // Advances one frame (wrapping to 1); used by the runtime's tick.
  void advance();

 protected:
  // A clip whose leave operation must run however it goes asks for takenAway(): it then runs
  // once, just after the move that takes the clip away with the frame that held it (or
  // removeChild) has finished, in the same handler. Asking again with false withdraws it (the
  // clip has left by its own way out).
  void leaveWhenTakenAway(bool on = true) { leaveWhenTakenAway_ = on; }
  virtual void takenAway() {}

  template <class T>
  void script(int frame, void (T::*fn)()) {
    setScript(frame, HandlerKey::of(fn), &thunkScript<T>);
  }
  template <class T>
  void script(std::string_view label, void (T::*fn)()) {
    if (int f = frameOf(label)) setScript(f, HandlerKey::of(fn), &thunkScript<T>);
  }
  // The frame of a label of this clip's class; an unknown label is logged and gives 0 (no frame).
  int frameOf(std::string_view label) const;
  ListenerRegistry& registry() const;

 private:
  using ScriptThunk = void (*)(Clip*, const HandlerKey&);
  struct Script {
    HandlerKey key;
    ScriptThunk thunk = nullptr;
  };
  template <class T>
  static void thunkEv(Clip* owner, const HandlerKey& key, const Event& ev) {
    (static_cast<T*>(owner)->*key.as<void (T::*)(const Event&)>())(ev);
  }
  template <class T>
  static void thunkNoArg(Clip* owner, const HandlerKey& key, const Event&) {
    (static_cast<T*>(owner)->*key.as<void (T::*)()>())();
  }
  template <class T>
  static void thunkScript(Clip* owner, const HandlerKey& key) {
    (static_cast<T*>(owner)->*key.as<void (T::*)()>())();
  }
  void setScript(int frame, HandlerKey key, ScriptThunk thunk);
  void warnNoSource(EventKind kind) const;
  void warnMissing(std::string_view what) const;
  void go(int frame, bool play);
  void goLabel(std::string_view label, bool play);
  void markFirstScriptDone();
  void enterFrame(int frame);
  void buildFrame1();
  Clip* createFromSpan(const Span& s);
  void collectPostOrder(std::vector<Clip*>& out);
  void rebuildDisplay();
  void markRemoved();
  void runScript(int frame);
  void insertSorted(std::unique_ptr<Clip> c);
  int depthKey() const;

  Runtime* rt_;
  const ClipDef* def_;
  std::string name_;
  const Span* span_;
  nlohmann::json params_;
  Clip* parent_ = nullptr;
  std::vector<std::unique_ptr<Clip>> children_;
  std::vector<Item> display_;
  std::vector<Script> scripts_;  // index = frame
  int frame_ = 1;
  bool playing_ = true;
  int prevFrame_ = 0;
  bool prevPlaying_ = false;
  bool playedHere_ = false;
  bool removed_ = false;
  bool firstScriptDone_ = false;
  int entries_ = 0;  // frame entries after creation
  std::uint64_t createdTick_ = 0, movedTick_ = 0;
  int codeSeq_ = 0;  // order of a code-created child among its siblings

  double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1, rot_ = 0, alpha_ = 1;
  bool visible_ = true;
  bool touchTransparent_ = false;
  bool leaveWhenTakenAway_ = false;
  bool codePos_ = false, codeScale_ = false, codeRot_ = false, codeAlpha_ = false;

  friend class Runtime;
};

}  // namespace pel
