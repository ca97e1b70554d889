/*
 * Moves a clip through its frames and keeps its children, scripts and display list in step. Jumps
 * (`go`) and playing on (`advance`) both end in `enterFrame`, which drops and creates authored
 * children, rebuilds the display list, runs the waiting first-frame scripts and then the clip's
 * own script. A parent owns its children; a removed child is flagged with its subtree, swept from
 * the listener registry and handed to the runtime. Bounds and hit tests walk the display list, so
 * each change of frame or children must rebuild it.
 */
#include "runtime/Clip.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "runtime/Keys.h"
#include "runtime/Runtime.h"

namespace pel {

namespace {
// Half the int range leaves room to add `codeSeq_` without overflow; authored depths must stay
// below it.
constexpr int kCodeDepth = INT_MAX / 2;  // code-created children sit above every authored one
}

Clip::Clip(const ClipInit& init)
    : rt_(init.rt), def_(init.def), name_(init.name), span_(init.span), params_(init.params) {
  // Frames count from 1, so slot 0 stays unused and a frame number indexes its script directly.
  scripts_.resize(static_cast<std::size_t>(def_->frames) + 1);
  createdTick_ = rt_->tickCount();
  // Counts this clip's first script as waiting. `markFirstScriptDone` or the destructor takes the
  // count back, and `firstScriptDone_` keeps that to once per clip.
  rt_->countFirstScripts(+1);
  if (span_) {
    visible_ = span_->visible;
    touchTransparent_ = !span_->touchable;
  }
}

Clip::~Clip() {
  if (!firstScriptDone_) rt_->countFirstScripts(-1);
}

void Clip::markFirstScriptDone() {
  if (firstScriptDone_) return;
  firstScriptDone_ = true;
  rt_->countFirstScripts(-1);
}

ListenerRegistry& Clip::registry() const {
  return rt_->registry();
}

// Takes whole numbers and texts that are entirely a number: 3.0 gives 3 and "12" gives 12, while
// 2.5 or "12px" warns and gives the fallback. A missing key gives the fallback silently.
int Clip::intParam(std::string_view key, int fallback) const {
  auto it = params_.find(key);
  if (it == params_.end()) return fallback;
  if (it->is_number()) {
    double d = it->get<double>();
    if (d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
  } else if (it->is_string()) {
    const std::string& t = it->get_ref<const std::string&>();
    int v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return v;
  }
  rt_->warnOnce("clip class " + className() + " (" + path() + "): param \"" + std::string(key) +
                "\" is " + it->dump() + ", not a whole number; using " + std::to_string(fallback));
  return fallback;
}

bool Clip::boolParam(std::string_view key, bool fallback) const {
  auto it = params_.find(key);
  if (it == params_.end() || !it->is_boolean()) return fallback;
  return it->get<bool>();
}

// A value that is not a string comes back as its JSON text, so 5 gives "5" and true gives "true".
std::string Clip::strParam(std::string_view key, std::string_view fallback) const {
  auto it = params_.find(key);
  if (it == params_.end()) return std::string(fallback);
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

Clip* Clip::root() const {
  return rt_->root();
}

Clip* Clip::ancestor(int n) const {
  const Clip* c = this;
  for (int i = 0; i < n && c; ++i) c = c->parent_;
  return const_cast<Clip*>(c);
}

Clip* Clip::childIfAny(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Clip* Clip::child(std::string_view name) const {
  if (Clip* c = childIfAny(name)) return c;
  warnMissing(name);
  return nullptr;
}

Clip* Clip::find(std::string_view path) const {
  if (Clip* c = findIfAny(path)) return c;
  warnMissing(path);
  return nullptr;
}

void Clip::warnMissing(std::string_view what) const {
  const bool chain = what.find('.') != std::string_view::npos;
  rt_->warnOnce("clip class " + className() + " (" + path() + ") has " +
                (chain ? "nothing at \"" : "no child \"") + std::string(what) + "\" on frame " +
                std::to_string(frame_));
}

void Clip::warnNoSource(EventKind kind) const {
  rt_->warnOnce("clip class " + className() + " (" + path() + ") arms a " + eventKindName(kind) +
                " listener on an absent clip or service");
}

std::string Clip::path() const {
  if (!parent_ || !parent_->parent_) return name_;  // the stage, the root
  // The stage and the root are left out: a clip `bg` in `game` under the root reads "game.bg". An
  // unnamed link shows its class in parentheses.
  std::vector<const Clip*> chain;
  for (const Clip* c = this; c->parent_ && c->parent_->parent_; c = c->parent_) chain.push_back(c);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '.';
    out += (*it)->name_.empty() ? "(" + (*it)->className() + ")" : (*it)->name_;
  }
  return out;
}

// Takes one dotted segment per turn, so "a.b" looks up `a` here and then `b` in it. An empty path
// gives this clip, and a final "*" gives the bottom child.
Clip* Clip::findIfAny(std::string_view path) const {
  const Clip* c = this;
  while (c && !path.empty()) {
    std::size_t dot = path.find('.');
    std::string_view seg = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    if (seg == "*") {
      // The first child, in draw order, from which the rest of the path resolves.
      if (path.empty()) return c->children_.empty() ? nullptr : c->children_.front().get();
      for (const auto& ch : c->children_)
        if (Clip* hit = ch->find(path)) return hit;
      return nullptr;
    }
    c = c->childIfAny(seg);
  }
  return const_cast<Clip*>(c);
}

// Returns 0 for an unknown label, which is no valid frame; passed on to `go`, it would be clamped
// to frame 1.
int Clip::frameOf(std::string_view label) const {
  if (auto f = def_->frameOf(label)) return *f;
  rt_->warnOnce("clip class " + def_->name + " (" + path() + ") has no label \"" +
                std::string(label) + "\"");
  return 0;
}

void Clip::setScript(int frame, HandlerKey key, ScriptThunk thunk) {
  if (frame < 1 || frame > def_->frames) {
    rt_->warn("clip class " + def_->name + ": script on frame " + std::to_string(frame) +
              " outside its " + std::to_string(def_->frames) + " frames");
    return;
  }
  // One script per frame: a later registration replaces the earlier one.
  scripts_[frame] = Script{key, thunk};
}

// ---- timeline

void Clip::gotoAndStop(int frame) {
  go(frame, false);
}
void Clip::gotoAndPlay(int frame) {
  go(frame, true);
}
void Clip::gotoAndStop(std::string_view label) {
  goLabel(label, false);
}
void Clip::gotoAndPlay(std::string_view label) {
  goLabel(label, true);
}
// An unknown label is a mistake of the code or the content: the clip stays where it is.
void Clip::goLabel(std::string_view label, bool play) {
  if (removed_) return;
  if (auto f = def_->frameOf(label)) return go(*f, play);
  rt_->warnOnce("clip class " + def_->name + " (" + path() + ") has no label \"" +
                std::string(label) + "\"; it stays on frame " + std::to_string(frame_));
}
void Clip::stop() {
  playing_ = false;
}
void Clip::play() {
  if (!removed_) playing_ = true;
}
void Clip::nextFrame() {
  // On the last frame this only stops the clip; unlike `advance`, it does not wrap to frame 1.
  if (frame_ < def_->frames)
    go(frame_ + 1, false);
  else
    playing_ = false;
}

void Clip::go(int frame, bool play) {
  if (removed_) return;
  // Out-of-range frames are pulled in: on a clip of 10 frames, 40 means 10 and 0 means 1.
  frame = std::clamp(frame, 1, def_->frames);
  // Going to the current frame is no entry: only the playing flag changes, and neither the
  // children nor the script are touched.
  if (frame == frame_) {
    playing_ = play;
    return;
  }
  if (!rt_->beginEntry(*this, frame)) return;  // runaway nesting: refused and logged
  prevFrame_ = frame_;
  prevPlaying_ = playing_;
  playedHere_ = false;
  // Set before the entry, so that a `stop()` or `play()` in the new frame's script has the last
  // word.
  playing_ = play;
  movedTick_ = rt_->tickCount();
  enterFrame(frame);
  rt_->endEntry();
}

void Clip::advance() {
  // A clip of one frame is never entered again, so playing does not repeat its script. Longer
  // clips wrap from the last frame to 1.
  if (removed_ || def_->frames <= 1) return;
  const int next = frame_ < def_->frames ? frame_ + 1 : 1;
  if (!rt_->beginEntry(*this, next)) return;
  prevFrame_ = frame_;
  prevPlaying_ = playing_;
  playedHere_ = true;
  enterFrame(next);
  rt_->endEntry();
}

void Clip::enterFrame(int frame) {
  const int old = frame_;
  // Must change before any child is created or keyed, since `applyKeys` reads the parent's
  // `frame_`.
  frame_ = frame;
  ++entries_;
  auto holds = [](const Span& s, int f) { return f >= s.from && f <= s.to; };

  // 1. Authored children whose span does not hold the new frame go, with their subtrees.
  bool removedAny = false;
  for (auto& c : children_) {
    // A child stays the same object while its span holds both frames: with span 3 to 7, going from
    // 5 to 7 keeps it and going on to 2 removes it. Code-created children have no span and stay.
    if (c->span_ && !holds(*c->span_, frame)) {
      c->markRemoved();
      removedAny = true;
    }
  }
  if (removedAny) {
    registry().dropRemoved();
    for (auto it = children_.begin(); it != children_.end();) {
      if ((*it)->removed_) {
        // Handed over instead of destroyed here, because a script of the removed clip may be what
        // caused this move and still be running.
        rt_->retire(std::move(*it));
        it = children_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // 2. Children whose span starts to hold the frame are created, all before any script runs.
  for (const Span& s : def_->spans) {
    // Only spans that did not hold the old frame create a child. One that code removed therefore
    // stays away until the clip has left the span and comes back.
    if (!s.isChild || !holds(s, frame) || holds(s, old)) continue;
    createFromSpan(s);
  }
  for (auto& c : children_) {
    // Children created just now already have their keys from `createFromSpan`; only those kept
    // from the old frame need new ones.
    if (c->span_ && holds(*c->span_, old)) c->applyKeys();
  }
  rebuildDisplay();

  // 3. Their first-frame scripts, innermost first, siblings bottom first, together with any
  //    that an outer entry left waiting in this subtree when one of its scripts moved us here.
  if (rt_->firstScriptsWaiting()) runFirstFrameScripts();

  // 4. This clip's own script, unless a nested move has taken it elsewhere meanwhile.
  if (!removed_ && frame_ == frame) runScript(frame);
}

void Clip::runScript(int frame) {
  const Script& s = scripts_[frame];
  if (s.thunk) s.thunk(this, s.key);
}

// Builds the whole authored subtree without running a script. The scripts stay counted as waiting
// until `runFirstFrameScripts` reaches them.
void Clip::buildFrame1() {
  for (const Span& s : def_->spans)
    if (s.isChild && s.from <= 1 && s.to >= 1) createFromSpan(s);
  rebuildDisplay();
}

Clip* Clip::createFromSpan(const Span& s) {
  std::unique_ptr<Clip> c = rt_->instantiate(s);
  c->parent_ = this;
  // Needs `parent_` set, otherwise it returns without placing the clip.
  c->applyKeys();
  c->buildFrame1();
  Clip* raw = c.get();
  insertSorted(std::move(c));
  return raw;
}

int Clip::depthKey() const {
  return span_ ? span_->depth : kCodeDepth + codeSeq_;
}

// `upper_bound` puts a clip after those of equal depth, so the later one lies on top.
void Clip::insertSorted(std::unique_ptr<Clip> c) {
  int key = c->depthKey();
  auto pos =
      std::upper_bound(children_.begin(), children_.end(), key,
                       [](int k, const std::unique_ptr<Clip>& e) { return k < e->depthKey(); });
  children_.insert(pos, std::move(c));
}

void Clip::collectPostOrder(std::vector<Clip*>& out) {
  for (auto& c : children_) c->collectPostOrder(out);
  if (!firstScriptDone_) out.push_back(this);
}

void Clip::runFirstFrameScripts() {
  std::vector<Clip*> order;
  // The list is fixed before the first script runs. Scripts may remove clips in it, so those
  // objects must outlive this loop.
  collectPostOrder(order);
  for (Clip* c : order) {
    // A clip already removed, or moved off frame 1 by an earlier script, skips its first script.
    if (c->firstScriptDone_) continue;
    // Marked before the script runs, so that a nested pass started by that script cannot run it a
    // second time.
    c->markFirstScriptDone();
    // `entries_` counts calls of `enterFrame`, and building frame 1 does not raise it. Above 0,
    // the clip has moved and its entry has taken care of the scripts.
    if (c->removed_ || c->entries_ > 0) continue;
    c->runScript(1);
  }
}

// Merges graphics and children by depth, which needs both lists in ascending order. With children
// at 2 and 5 and a graphic at 3, the result is child, graphic, child. At equal depth the child
// lies above the graphic.
void Clip::rebuildDisplay() {
  display_.clear();
  std::size_t ci = 0;
  for (const Span& s : def_->spans) {
    if (s.isChild) continue;
    if (frame_ < s.from || frame_ > s.to) continue;
    while (ci < children_.size() && children_[ci]->depthKey() < s.depth)
      display_.push_back(Item{nullptr, children_[ci++].get()});
    display_.push_back(Item{&s, nullptr});
  }
  while (ci < children_.size()) display_.push_back(Item{nullptr, children_[ci++].get()});
}

// Authored keys drive each property only until code sets it; from then on the code's value stays
// for the clip's lifetime.
void Clip::applyKeys() {
  if (!span_ || !parent_) return;
  KeyState k = evalKeys(*span_, parent_->frame_);
  if (!codePos_) {
    x_ = k.x;
    y_ = k.y;
  }
  if (!codeScale_) {
    sx_ = k.scaleX;
    sy_ = k.scaleY;
  }
  if (!codeRot_) rot_ = k.rotation;
  if (!codeAlpha_) alpha_ = k.alpha;
}

// ---- display

void Clip::setX(double v) {
  // Position is claimed as a pair: setting x alone also stops the keys from moving y.
  x_ = v;
  codePos_ = true;
}
void Clip::setY(double v) {
  y_ = v;
  codePos_ = true;
}
void Clip::setScale(double sx, double sy) {
  sx_ = sx;
  sy_ = sy;
  codeScale_ = true;
}
void Clip::setRotation(double deg) {
  rot_ = deg;
  codeRot_ = true;
}
void Clip::setAlpha(double a) {
  alpha_ = a;
  codeAlpha_ = true;
}
void Clip::setVisible(bool v) {
  if (!removed_) visible_ = v;
}

bool Clip::shownOnStage() const {
  for (const Clip* c = this; c; c = c->parent_)
    if (!c->visible_ || c->removed_) return false;
  return true;
}

// ---- code-created children

Clip* Clip::addChild(std::unique_ptr<Clip> c) {
  if (removed_ || !c) return nullptr;
  // On refusal the clip passed in is destroyed on return, and its destructor takes back the
  // waiting script count.
  if (!rt_->beginEntry(*c, 1)) return nullptr;  // runaway nesting: refused and logged
  c->parent_ = this;
  // The field has two roles: in the parent it is the running counter, in the child the number that
  // `depthKey` adds.
  c->codeSeq_ = ++codeSeq_;
  Clip* raw = c.get();
  children_.push_back(std::move(c));  // always last: above everything authored
  rebuildDisplay();
  // May remove the new clip again, so the returned pointer can be to a clip already flagged as
  // removed.
  raw->runFirstFrameScripts();
  rt_->endEntry();
  return raw;
}

void Clip::markRemoved() {
  removed_ = true;
  playing_ = false;
  // Drops a script that is still waiting, so a clip removed before its first script never runs it.
  markFirstScriptDone();
  rt_->noteRemoved(this);
  for (auto& c : children_) c->markRemoved();
}

void Clip::removeChild(Clip* c) {
  if (!c || c->parent_ != this || c->removed_) return;
  auto it = std::find_if(children_.begin(), children_.end(),
                         [c](const std::unique_ptr<Clip>& e) { return e.get() == c; });
  if (it == children_.end()) return;
  // Flag first: the registry sweep after it looks for removed clips. The object is then handed
  // over before its empty slot is erased.
  c->markRemoved();
  registry().dropRemoved();
  rt_->retire(std::move(*it));
  children_.erase(it);
  rebuildDisplay();
  rt_->runLeavesWhenIdle();
}

// ---- geometry

Affine Clip::localMatrix() const {
  return Affine::of(x_, y_, sx_, sy_, rot_);
}

Affine Clip::stageMatrix() const {
  Affine m = localMatrix();
  // Each parent's matrix goes on the left, so a point passes through the innermost clip first and
  // the stage last.
  for (const Clip* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
  return m;
}

namespace {
bool inShape(Graphic::Kind kind, double x, double y, double w, double h, double r) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > w || y > h) return false;
  if (kind == Graphic::Kind::Ellipse) {
    double nx = (x - w / 2) / (w / 2), ny = (y - h / 2) / (h / 2);
    return nx * nx + ny * ny <= 1;
  }
  // Limiting the radius to half the shorter side keeps the bounds of the clamps below in order.
  // With a 100 by 60 box and radius 10, (4, 4) is 6 and 6 from the corner's centre, 72 against
  // 100, and counts; (2, 2) gives 128 and does not.
  r = std::min(r, std::min(w, h) / 2);
  if (r <= 0) return true;
  // Outside the corner squares the box counts; inside one, the corner's circle.
  double dx = x - std::clamp(x, r, w - r), dy = y - std::clamp(y, r, h - r);
  return dx * dx + dy * dy <= r * r;
}

// The alpha of "#rrggbb" (opaque) or "#rrggbbaa"; none for an empty colour.
int colorAlpha(const std::string& c) {
  if (c.empty()) return 0;
  if (c.size() != 9) return 255;
  int a = 0;
  std::from_chars(c.data() + 7, c.data() + 9, a, 16);
  return a;
}

// Whether a point in a graphic's own units falls where it draws. Pictures and texts take their
// box; a shape takes its outline (an ellipse, a rectangle with its rounded corners), only its
// line when it has a line and no fill, and its outline when it draws nothing (a hit area).
bool covers(const Graphic& g, double x, double y) {
  if (g.kind == Graphic::Kind::Picture || g.kind == Graphic::Kind::Text)
    return x >= 0 && y >= 0 && x <= g.w && y <= g.h;
  if (!inShape(g.kind, x, y, g.w, g.h, g.radius)) return false;
  const bool fill = colorAlpha(g.fill) > 0, line = colorAlpha(g.stroke) > 0 && g.line > 0;
  if (fill || !line || g.line * 2 >= std::min(g.w, g.h)) return true;
  const double l = g.line;
  return !inShape(g.kind, x - l, y - l, g.w - 2 * l, g.h - 2 * l, g.radius - l);
}

void boundsInto(const Clip& c, const Affine& m, const Runtime& rt, Rect& out) {
  for (const Clip::Item& it : c.displayList()) {
    if (it.span) {
      const Graphic& g = rt.graphic(it.span->graphic);
      KeyState k = evalKeys(*it.span, c.currentFrame());
      Affine gm = m * Affine::of(k.x, k.y, k.scaleX, k.scaleY, k.rotation);
      // Unites the box around each transformed graphic, so a rotated one counts with its corners'
      // extent. Hidden children add nothing.
      out.unite(gm.mapRect(0, 0, g.w, g.h));
    } else if (it.child->visible()) {
      boundsInto(*it.child, m * it.child->localMatrix(), rt, out);
    }
  }
}

Clip* hitInto(Clip& c, const Affine& m, double px, double py, const Runtime& rt) {
  const auto& list = c.displayList();
  // Walks from the top down, so the first hit is the topmost. The result is the clip that directly
  // holds the graphic, not the clip the search began with.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->span) {
      const Graphic& g = rt.graphic(it->span->graphic);
      KeyState k = evalKeys(*it->span, c.currentFrame());
      Affine gm = m * Affine::of(k.x, k.y, k.scaleX, k.scaleY, k.rotation), inv;
      // A graphic scaled to zero has no inverse and cannot be hit.
      if (!gm.invert(inv)) continue;
      double lx, ly;
      inv.apply(px, py, lx, ly);
      if (covers(g, lx, ly)) return &c;
    } else {
      Clip* ch = it->child;
      // Leaves out the child's whole subtree, even descendants that are themselves visible and
      // touchable.
      if (!ch->visible() || ch->touchTransparent()) continue;
      if (Clip* hit = hitInto(*ch, m * ch->localMatrix(), px, py, rt)) return hit;
    }
  }
  return nullptr;
}
}  // namespace

Rect Clip::bounds() const {
  Rect r;
  if (removed_) return r;
  boundsInto(*this, stageMatrix(), *rt_, r);
  return r;
}

Clip* Clip::hitTest(double sx, double sy) {
  // Checks this clip's own flags only; a hidden ancestor does not prevent a hit.
  if (!visible_ || touchTransparent_ || removed_) return nullptr;
  return hitInto(*this, stageMatrix(), sx, sy, *rt_);
}

void Clip::stageToLocal(double sx, double sy, double& lx, double& ly) const {
  Affine inv;
  // Without an inverse, as at scale 0, the answer is the local origin, which callers cannot tell
  // from a real (0, 0).
  if (!stageMatrix().invert(inv)) {
    lx = ly = 0;
    return;
  }
  inv.apply(sx, sy, lx, ly);
}

void Clip::localToStage(double lx, double ly, double& sx, double& sy) const {
  stageMatrix().apply(lx, ly, sx, sy);
}

void Clip::startTouchDrag(int touchId) {
  rt_->startDrag(this, touchId);
}
void Clip::stopTouchDrag(int touchId) {
  rt_->stopDrag(this, touchId);
}

bool Clip::field(std::string_view, std::string&) const {
  return false;
}

}  // namespace pel
