/*
 * Owns the display tree and moves the game through it one tick at a time. Raw input, service
 * events and posted calls gather in queue_ and reach listeners through registry_ when
 * deliverEvents() runs; after that the playing clips advance and the per-frame callbacks follow.
 * Handlers may remove clips at nearly any point, so a retired clip stays in graveyard_ until the
 * tick ends and the raw pointers held in paths, playing_ and leaving_ stay valid meanwhile. Frame
 * entries are bracketed by beginEntry() and endEntry(), whose stack limits nesting and holds back
 * takenAway() calls. start() must run before the first tick(), which uses the stage without a
 * check.
 */
#include "runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "runtime/Keys.h"

namespace pel {

namespace {
constexpr double kSwipeMin = 60;  // stage units of horizontal travel that make a swipe
}

Runtime::Runtime(const Content& content, const ClipFactory& factory, Services& services)
    : content_(content), factory_(factory), services_(services) {
  stageDef_.name = "(stage)";
  stageDef_.frames = 1;
}

Runtime::~Runtime() {
  // Clips may reach the runtime while they are destroyed; keep it whole until they are gone.
  leaving_.clear();
  // Freed by hand because members are destroyed in reverse order of declaration: registry_ and the
  // queues would otherwise be gone before the clips in stage_.
  graveyard_.clear();
  stage_.reset();
}

void Runtime::warn(const std::string& msg) const {
  if (services_.log)
    services_.log->warn(msg);
  else
    std::cerr << "pelmora: " << msg << "\n";
}

void Runtime::warnOnce(const std::string& msg) {
  // The whole text is the key, so messages that differ in a name or a number are each reported
  // once.
  if (warned_.insert(msg).second) warn(msg);
}

// A refused entry is not pushed, so only a true result may be paired with endEntry(). With 64
// entries running, the 65th is refused. runawayReported_ spares building the long message again
// while the same chain unwinds.
bool Runtime::beginEntry(Clip& c, int frame) {
  if (static_cast<int>(entries_.size()) >= kMaxEntryDepth) {
    if (!runawayReported_) {
      runawayReported_ = true;
      warnOnce(runawayMessage(c, frame));
    }
    return false;
  }
  entries_.push_back(Entry{&c, frame});
  return true;
}

void Runtime::endEntry() {
  entries_.pop_back();
  if (entries_.empty()) {
    runawayReported_ = false;
    runLeavesWhenIdle();
  }
}

// Does nothing while a frame entry runs, since endEntry() calls it again when the last one ends.
// runningLeaves_ covers the opposite nesting: a takenAway() that itself enters a frame ends up
// here again, and the outer loop picks up whatever it added.
void Runtime::runLeavesWhenIdle() {
  if (!entries_.empty() || runningLeaves_) return;
  runningLeaves_ = true;
  // A leave operation may move clips and take more away; they join the end of the list.
  for (std::size_t i = 0; i < leaving_.size(); ++i) leaving_[i]->takenAway();
  leaving_.clear();
  runningLeaves_ = false;
}

// If A goes to frame 2, B to 5 and A is then refused frame 3, the list reads A frames 2, 3; B
// frame 5. The set sorts the frames and drops repeats.
std::string Runtime::runawayMessage(const Clip& c, int frame) const {
  // Every clip of the chain once, in the order it joined, with the frames it was sent to.
  std::vector<std::pair<const Clip*, std::set<int>>> involved;
  auto note = [&](const Clip* clip, int f) {
    for (auto& [k, frames] : involved)
      if (k == clip) return void(frames.insert(f));
    involved.push_back({clip, {f}});
  };
  for (const Entry& e : entries_) note(e.clip, e.frame);
  // The refused move is not on entries_, so it is added here.
  note(&c, frame);
  std::string msg = "frame scripts send clips to frames more than " +
                    std::to_string(kMaxEntryDepth) + " deep; the move of " + c.path() +
                    " to frame " + std::to_string(frame) + " was not made. Clips and frames: ";
  for (std::size_t i = 0; i < involved.size(); ++i) {
    const auto& [clip, frames] = involved[i];
    if (i) msg += "; ";
    msg += clip->path() + " (" + clip->className() + ") frame";
    msg += frames.size() > 1 ? "s " : " ";
    bool first = true;
    for (int f : frames) {
      msg += (first ? "" : ", ") + std::to_string(f);
      first = false;
    }
  }
  return msg;
}

void Runtime::start() {
  ClipInit init{this, &stageDef_, "stage", nullptr, nlohmann::json::object()};
  stage_ = std::make_unique<Clip>(init);
  stage_->stop();
  // The stage is never added to a parent, which is when first-frame scripts run, so its own is
  // marked as done here.
  stage_->markFirstScriptDone();
  auto root = create("Root", "root");
  root_ = stage_->addChild(std::move(root));
}

// The span's class must exist in the content. Span parameters override the class defaults key by
// key: defaults a=1, b=2 with a span's b=5 give a=1, b=5. Unlike create(), this leaves the frame-1
// children unbuilt.
std::unique_ptr<Clip> Runtime::instantiate(const Span& span) {
  const ClipDef* def = content_.def(span.cls);
  ClipInit init{this, def, span.instance, &span, def->params};
  for (auto& [k, v] : span.params.items()) init.params[k] = v;
  return factory_.make(def->code, init);
}

std::unique_ptr<Clip> Runtime::create(std::string_view cls, std::string_view name,
                                      const nlohmann::json& params) {
  const ClipDef* def = content_.def(cls);
  if (!def) {
    warn("no clip class \"" + std::string(cls) + "\" in the content");
    return nullptr;
  }
  ClipInit init{this, def, std::string(name), nullptr, def->params};
  for (auto& [k, v] : params.items()) init.params[k] = v;
  auto c = factory_.make(def->code, init);
  c->buildFrame1();
  return c;
}

void Runtime::retire(std::unique_ptr<Clip> c) {
  graveyard_.push_back(std::move(c));
}

// Clears the runtime's own pointers to the clip, so it gets no later drag, click or roll-out. The
// clip must still be alive here, and must reach graveyard_ before the tick ends if it is put on
// leaving_.
void Runtime::noteRemoved(Clip* c) {
  std::erase_if(drags_, [c](const Drag& d) { return d.clip == c; });
  if (pressTarget_ == c) pressTarget_ = nullptr;
  if (swipeTarget_ == c) swipeTarget_ = nullptr;
  std::erase(hoverPath_, c);
  if (services_.web) services_.web->ownerRemoved(c);
  if (c->leaveWhenTakenAway_) {
    // Reset before queuing, so a second call for the same clip does not queue its takenAway()
    // twice.
    c->leaveWhenTakenAway_ = false;
    leaving_.push_back(c);
  }
}

// ---- events

void Runtime::post(EventSource* src, Event ev) {
  queue_.push_back(Queued{false, {}, src, std::move(ev), {}});
}

void Runtime::forget(EventSource* src) {
  registry_.dropSource(src);
  // Entries are blanked, not erased, because a handler may call this while deliverEvents() walks
  // delivering_ by index. deliver() skips an entry without a source.
  for (auto& q : queue_)
    if (!q.isInput && q.src == src) q.src = nullptr;
  for (auto& q : delivering_)
    if (!q.isInput && q.src == src) q.src = nullptr;
}

void Runtime::postInput(const RawInput& in) {
  queue_.push_back(Queued{true, in, nullptr, {}, {}});
}

void Runtime::postCall(std::function<void()> fn) {
  queue_.push_back(Queued{false, {}, nullptr, {}, std::move(fn)});
}

void Runtime::setStageToScreen(const Affine& m) {
  stageToScreen_ = m;
  m.invert(screenToStage_);
}

void Runtime::deliver(Queued& q) {
  if (q.isInput) {
    handleInput(q.input);
    return;
  }
  // Tested before the source, since a posted call has a null source and would be dropped by the
  // check below.
  if (q.call) {
    q.call();
    return;
  }
  if (!q.src) return;
  registry_.dispatch(q.src, q.ev);
}

void Runtime::tick() {
  // Raised before anything else, so clips created or moved by the events below carry this tick's
  // number and advanceAll() skips them.
  ++tick_;
  // Events that these clients post are delivered in this same tick.
  for (FrameClient* fc : services_.frameClients) fc->onFrame();

  // (a)
  deliverEvents();

  // (b)
  advanceAll();

  // (c)
  Event ev;
  ev.kind = EventKind::EnterFrame;
  registry_.dispatch(&frameTick_, ev);

  // (d) Every leave operation has run: removals end with their frame entry or removeChild.
  leaving_.clear();
  // Dropped registrations still hold clip pointers, so they are cleared out before the clips are
  // freed.
  registry_.compact();
  graveyard_.clear();
}

void Runtime::deliverEvents() {
  // Events posted while these are delivered wait for the next delivery.
  delivering_.swap(queue_);
  for (std::size_t i = 0; i < delivering_.size(); ++i) deliver(delivering_[i]);
  delivering_.clear();
}

// Children are visited even when their parent is stopped, because each clip plays on its own.
void Runtime::collectPlaying(Clip* c) {
  if (c->playing_) playing_.push_back(c);
  for (auto& ch : c->children_) collectPlaying(ch.get());
}

void Runtime::advanceAll() {
  playing_.clear();
  collectPlaying(stage_.get());
  for (std::size_t i = 0; i < playing_.size(); ++i) {
    Clip* c = playing_[i];
    // The list was taken before any clip moved, so each one is checked again: a parent that
    // advanced may have removed or stopped a child further down the list.
    if (c->removed_ || !c->playing_ || c->createdTick_ == tick_ || c->movedTick_ == tick_) continue;
    c->advance();
  }
}

// ---- input

Clip* Runtime::touchTargetAt(double sx, double sy) {
  Clip* hit = root_ ? root_->hitTest(sx, sy) : nullptr;
  return hit ? hit : stage_.get();
}

void Runtime::buildPath(Clip* target, std::vector<Clip*>& path) const {
  path.clear();
  for (Clip* c = target; c; c = c->parent_) path.push_back(c);
}

void Runtime::dispatchTouch(EventKind kind, Clip* target, int id, double x, double y) {
  Event ev;
  ev.kind = kind;
  ev.target = target;
  ev.touchId = id;
  ev.stageX = x;
  ev.stageY = y;
  std::vector<Clip*> path;  // a local: handlers may dispatch again
  buildPath(target, path);
  registry_.dispatchPath(path, ev);
}

void Runtime::movePointer(double x, double y) {
  pointerX_ = x;
  pointerY_ = y;
  buildPath(touchTargetAt(x, y), newHover_);
  // The pointer left every clip of the old path that is not on the new one: roll-out, deepest
  // first, to that clip alone.
  std::vector<Clip*> left;
  for (Clip* c : hoverPath_)
    if (std::find(newHover_.begin(), newHover_.end(), c) == newHover_.end()) left.push_back(c);
  // The new path is stored before any handler runs, so noteRemoved() can take clips out of it
  // during the roll-outs.
  hoverPath_ = newHover_;
  for (Clip* c : left) {
    if (c->removed_) continue;
    Event ev;
    ev.kind = EventKind::RollOut;
    ev.target = c;
    ev.stageX = x;
    ev.stageY = y;
    registry_.dispatch(c, ev);
  }
}

void Runtime::startDrag(Clip* c, int touchId) {
  if (!c || c->removed_ || !c->parent_) return;
  // Starting again replaces the old drag, so one clip and touch never have two offsets.
  stopDrag(c, touchId);
  // The last pointer position serves when this touch is not down, as with a hovering mouse.
  double tx = pointerX_, ty = pointerY_;
  auto it = std::find_if(touchPos_.begin(), touchPos_.end(),
                         [touchId](const TouchPos& p) { return p.id == touchId; });
  if (it != touchPos_.end()) {
    tx = it->x;
    ty = it->y;
  }
  double px, py;
  c->parent_->stageToLocal(tx, ty, px, py);
  // The offset keeps the grabbed spot under the finger. With the clip at x 100 and the touch at
  // 130 the offset is -30, so a touch at 150 puts the clip at 120.
  drags_.push_back(Drag{touchId, c, c->x() - px, c->y() - py});
}

void Runtime::stopDrag(Clip* c, int touchId) {
  std::erase_if(drags_, [&](const Drag& d) { return d.clip == c && d.touchId == touchId; });
}

void Runtime::moveDrags(int id, double x, double y) {
  for (const Drag& d : drags_) {
    if (d.touchId != id || d.clip->removed_) continue;
    double px, py;
    d.clip->parent_->stageToLocal(x, y, px, py);
    d.clip->setX(px + d.dx);
    d.clip->setY(py + d.dy);
  }
}

void Runtime::handleInput(const RawInput& in) {
  Overlay::Phase phase = in.type == RawInput::Type::Down   ? Overlay::Phase::Down
                         : in.type == RawInput::Type::Move ? Overlay::Phase::Move
                                                           : Overlay::Phase::Up;
  const int id = in.id;
  auto pos = std::find_if(touchPos_.begin(), touchPos_.end(),
                          [id](const TouchPos& p) { return p.id == id; });
  const bool isDown = pos != touchPos_.end();
  // A touch belongs to whatever took its down. One that landed on the stage stays the stage's to
  // its end, so a sheet or an ad that its press opened never sees the rest of it (the lift would
  // otherwise land on whatever button the sheet has there), and the pressed button gets its
  // release.
  if (!(isDown && in.type != RawInput::Type::Down))
    for (auto it = services_.overlays.rbegin(); it != services_.overlays.rend(); ++it)
      if ((*it)->pointer(phase, in.x, in.y)) return;

  double x, y;
  screenToStage_.apply(in.x, in.y, x, y);

  switch (in.type) {
    case RawInput::Type::Down: {
      if (isDown) return;  // a second down for the same point
      // Only a finger that lands while no other is down becomes primary; when the primary one
      // lifts first, the others stay secondary until they are all up.
      const bool primary = touchPos_.empty();
      touchPos_.push_back(TouchPos{id, x, y});
      if (primary) primaryId_ = id;
      if (primary) movePointer(x, y);
      // Looked up after movePointer(), whose roll-out handlers may have changed the tree.
      Clip* target = touchTargetAt(x, y);
      if (inputMode_ == InputMode::TouchPoint)
        dispatchTouch(EventKind::TouchBegin, target, id, x, y);
      if (primary) {
        // A TouchBegin handler may already have removed the target, and noteRemoved() ran before
        // pressTarget_ was set.
        pressTarget_ = target->removed_ ? nullptr : target;
        swipeTarget_ = pressTarget_;
        swipeX_ = x;
        swipeY_ = y;
        dispatchTouch(EventKind::Press, target, id, x, y);
      }
      break;
    }
    case RawInput::Type::Move: {
      if (isDown) {
        pos->x = x;
        pos->y = y;
        moveDrags(id, x, y);
        if (id == primaryId_) movePointer(x, y);
      } else if (touchPos_.empty()) {
        movePointer(x, y);  // a hovering mouse
      }
      break;
    }
    case RawInput::Type::Up: {
      // The end of a touch whose down an overlay took stops here.
      if (!isDown) return;
      touchPos_.erase(pos);
      moveDrags(id, x, y);
      const bool primary = id == primaryId_;
      if (primary) movePointer(x, y);
      Clip* target = touchTargetAt(x, y);
      if (inputMode_ == InputMode::TouchPoint) dispatchTouch(EventKind::TouchEnd, target, id, x, y);
      if (primary) {
        Clip* pressed = pressTarget_;
        pressTarget_ = nullptr;
        dispatchTouch(EventKind::Release, target, id, x, y);
        // A click needs the lift on the same clip as the press. If the clip was removed in
        // between, pressTarget_ was already null.
        if (pressed && pressed == target && !target->removed_)
          dispatchTouch(EventKind::Click, target, id, x, y);
        if (inputMode_ == InputMode::Gesture) {
          double dx = x - swipeX_, dy = y - swipeY_;
          // Sideways travel must be more than one and a half times the vertical: 90 across and 40
          // down is a swipe (90 > 60), 90 across and 60 down is not (90 > 90 fails).
          if (std::abs(dx) >= kSwipeMin && std::abs(dx) > 1.5 * std::abs(dy)) {
            Event ev;
            ev.kind = EventKind::Swipe;
            ev.offsetX = dx < 0 ? -1 : 1;
            ev.stageX = x;
            ev.stageY = y;
            Clip* st = swipeTarget_ && !swipeTarget_->removed_ ? swipeTarget_ : stage_.get();
            ev.target = st;
            std::vector<Clip*> path;
            buildPath(st, path);
            registry_.dispatchPath(path, ev);
          }
        }
        swipeTarget_ = nullptr;
        primaryId_ = -1;
      }
      // Dropped after the handlers, so a drag that one of them starts for this touch ends here
      // too.
      std::erase_if(drags_, [id](const Drag& d) { return d.touchId == id; });
      break;
    }
  }
}

// ---- drawing

void Runtime::drawClip(Canvas& canvas, const Clip& c, const Affine& m, double alpha) const {
  for (const Clip::Item& it : c.displayList()) {
    if (it.span) {
      // A graphic's keyframes are read at the current frame of the clip that holds it.
      KeyState k = evalKeys(*it.span, c.currentFrame());
      double a = alpha * k.alpha;
      if (a <= 0) continue;
      canvas.drawGraphic(content_.graphics[it.span->graphic],
                         m * Affine::of(k.x, k.y, k.scaleX, k.scaleY, k.rotation), a);
    } else {
      const Clip& ch = *it.child;
      if (!ch.visible() || ch.alpha() * alpha <= 0) continue;
      drawClip(canvas, ch, m * ch.localMatrix(), alpha * ch.alpha());
    }
  }
}

void Runtime::render(Canvas& canvas) const {
  if (stage_) drawClip(canvas, *stage_, canvas.stageToScreen(), 1.0);
  for (Overlay* o : services_.overlays) o->draw(canvas);
}

}  // namespace pel
