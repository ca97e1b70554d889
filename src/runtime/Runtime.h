#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/Canvas.h"
#include "runtime/Clip.h"
#include "runtime/ClipFactory.h"
#include "runtime/Content.h"
#include "runtime/Listeners.h"
#include "runtime/Services.h"

namespace pel {

enum class InputMode { TouchPoint, Gesture };

// A pointer event from the platform, in screen pixels.
struct RawInput {
  enum class Type { Down, Move, Up } type = Type::Down;
  int id = 0;  // touch point; the mouse is touch point 0
  double x = 0, y = 0;
};

// The display tree and its frame tick.
//
// One tick, in this order:
//  (a) queued platform events (input and service events) are delivered in arrival order;
//  (b) the clips that were playing when this phase began advance one frame, parents before
//      children, skipping clips removed, created or moved by a goto during this tick;
//  (c) the per-frame callbacks run, over the list as it stood when the phase began (callbacks
//      added meanwhile start next tick), in registration order;
//  (d) removed clips are freed. Rendering follows, by the shell.
class Runtime : public EventSink {
 public:
  Runtime(const Content& content, const ClipFactory& factory, Services& services);
  ~Runtime() override;

  // Builds the stage and the root clip (class "Root") at its frame 1.
  void start();
  void tick();
  void render(Canvas& canvas) const;

  // ---- platform side
  void postInput(const RawInput& in);
  // Runs a call at the start of the next tick, where platform events are delivered.
  void postCall(std::function<void()> fn);
  void post(EventSource* src, Event ev) override;
  // Delivers the queued events now, as phase (a) of a tick does, and advances nothing: the
  // application going to the background is heard before its ticks stop.
  void deliverEvents();
  void forget(EventSource* src) override;
  // Screen pixels ↔ stage units (the desktop letterbox; identity when headless).
  void setStageToScreen(const Affine& m);
  const Affine& stageToScreen() const { return stageToScreen_; }

  // ---- game side
  Clip& stage() { return *stage_; }
  Clip* root() const { return root_; }
  Services& services() { return services_; }
  const Content& content() const { return content_; }
  ListenerRegistry& registry() { return registry_; }
  EventSource& frameTick() { return frameTick_; }
  std::uint64_t tickCount() const { return tick_; }
  InputMode inputMode() const { return inputMode_; }
  void setInputMode(InputMode m) { inputMode_ = m; }
  // A new clip of an authored class, with its frame-1 children built; its first-frame scripts
  // run when it is added to a parent.
  std::unique_ptr<Clip> create(std::string_view cls, std::string_view name = {},
                               const nlohmann::json& params = nlohmann::json::object());
  const Graphic& graphic(int index) const { return content_.graphics[index]; }
  void warn(const std::string& msg) const;
  // The same message only the first time (a lookup that fails every frame says so once).
  void warnOnce(const std::string& msg);

  // How deep frame entries may nest before a goto is refused.
  static constexpr int kMaxEntryDepth = 64;

  // ---- used by clips
  std::unique_ptr<Clip> instantiate(const Span& span);
  void retire(std::unique_ptr<Clip> c);
  void noteRemoved(Clip* c);
  // Runs the takenAway() of clips taken away meanwhile, unless a frame entry still runs (the
  // outermost one runs them as it ends).
  void runLeavesWhenIdle();
  void startDrag(Clip* c, int touchId);
  void stopDrag(Clip* c, int touchId);
  // Clips whose first-frame script has neither run nor been skipped yet.
  void countFirstScripts(int delta) { firstScriptsWaiting_ += delta; }
  bool firstScriptsWaiting() const { return firstScriptsWaiting_ > 0; }
  // Brackets a frame entry; false (and one logged error) when entries nest too deep.
  bool beginEntry(Clip& c, int frame);
  void endEntry();

  // The clip a stage point would touch (nullptr: the stage itself).
  Clip* touchTargetAt(double sx, double sy);

 private:
  struct Queued {
    bool isInput;
    RawInput input;
    EventSource* src;
    Event ev;
    std::function<void()> call;  // a queued call from the test driver
  };
  struct Drag {
    int touchId;
    Clip* clip;
    double dx, dy;  // clip position minus touch point, in the clip's parent coordinates
  };
  void deliver(Queued& q);
  void handleInput(const RawInput& in);
  void dispatchTouch(EventKind kind, Clip* target, int id, double x, double y);
  void buildPath(Clip* target, std::vector<Clip*>& path) const;
  void movePointer(double x, double y);
  void moveDrags(int id, double x, double y);
  void advanceAll();
  void collectPlaying(Clip* c);
  void drawClip(Canvas& canvas, const Clip& c, const Affine& m, double alpha) const;
  std::string runawayMessage(const Clip& c, int frame) const;

  const Content& content_;
  const ClipFactory& factory_;
  Services& services_;
  ClipDef stageDef_;
  std::unique_ptr<Clip> stage_;
  Clip* root_ = nullptr;
  ListenerRegistry registry_;
  EventSource frameTick_;
  std::uint64_t tick_ = 0;
  InputMode inputMode_ = InputMode::TouchPoint;
  Affine stageToScreen_, screenToStage_;

  std::vector<Queued> queue_, delivering_;
  std::vector<std::unique_ptr<Clip>> graveyard_;
  std::vector<Clip*> leaving_;  // taken away, their takenAway() still to run (in graveyard_)
  bool runningLeaves_ = false;
  std::vector<Drag> drags_;
  std::vector<Clip*> playing_;
  std::vector<Clip*> path_, hoverPath_, newHover_;
  std::set<std::string, std::less<>> warned_;
  int firstScriptsWaiting_ = 0;
  struct Entry {
    Clip* clip;
    int frame;
  };
  std::vector<Entry> entries_;  // frame entries now running, outermost first
  bool runawayReported_ = false;

  // The primary pointer: the mouse, or the first finger down while no other is. It stays the
  // only one until every finger is up: a finger that lands beside it never becomes primary.
  struct TouchPos {
    int id;
    double x, y;
  };
  std::vector<TouchPos> touchPos_;  // touch points now down
  int primaryId_ = -1;
  double pointerX_ = -1e9, pointerY_ = -1e9;
  Clip* pressTarget_ = nullptr;
  Clip* swipeTarget_ = nullptr;
  double swipeX_ = 0, swipeY_ = 0;
  bool pointerDown_ = false;
};

}  // namespace pel
