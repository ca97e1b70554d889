/*
 * Plays the game at random from a seed and stops at the first fault. run() repeats act(), which
 * picks one weighted action and plays it through tick(), and then check(), until the frame count
 * is reached. The choices are drawn from the one generator rng_, so adding, dropping or reordering
 * a draw changes what an old seed plays. Faults and stop signals travel as exceptions from deep
 * inside an action up to run(), which turns them into a report and an exit code.
 */
#include "driver/Monkey.h"

#include <algorithm>
#include <iostream>
#include <set>

#include "runtime/Runtime.h"
#include "services/ConfigDevice.h"
#include "services/ShareStandIn.h"
#include "services/SimulatedAds.h"
#include "services/StopSignal.h"
#include "services/WebViewStandIn.h"

namespace pel {

namespace {

constexpr double kStageW = 640, kStageH = 1138;

// A hidden clip cuts off its whole subtree, while one that is empty or off the stage is just left
// out itself: its children may still be in view.
void collectShown(Clip* c, std::vector<Clip*>& out) {
  if (!c->visible()) return;
  Rect b = c->bounds();
  if (!b.empty && b.overlaps(Rect::of(0, 0, kStageW, kStageH))) out.push_back(c);
  for (std::size_t i = 0; i < c->childCount(); ++i) collectShown(c->childAt(i), out);
}

}  // namespace

// Gives 0 to n - 1, so n must be at least 1; callers check for an empty list first.
int Monkey::below(int n) {
  return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_));
}

double Monkey::between(double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng_);
}

// Actions let time pass only through here, so frame_ stays the true count and a stop signal is
// noticed before the next frame, even halfway through a drag.
void Monkey::tick(int n) {
  for (int i = 0; i < n; ++i) {
    if (stopSignal()) throw Stopped{};
    s_.rt->tick();
    ++frame_;
  }
}

Clip* Monkey::someShownClip() {
  std::vector<Clip*> shown;
  collectShown(s_.rt->root(), shown);
  if (shown.empty()) return nullptr;
  return shown[static_cast<std::size_t>(below(static_cast<int>(shown.size())))];
}

// A point inside the part of the clip's bounds that is on the stage, in screen pixels.
void Monkey::stagePoint(Clip* c, double& x, double& y) {
  // Cuts the bounds to the stage: a clip from x -40 to 60 leaves 0 to 60, with its centre at 30.
  // The max() calls below keep the range valid for a clip wholly off the stage, such as an
  // inventory item.
  Rect b = c->bounds();
  double x0 = std::max(b.x, 0.0), y0 = std::max(b.y, 0.0);
  double x1 = std::min(b.right(), kStageW), y1 = std::min(b.bottom(), kStageH);
  // Mostly the centre, as a player aims; sometimes anywhere inside.
  double sx = below(3) ? (x0 + x1) / 2 : between(x0, std::max(x0, x1));
  double sy = below(3) ? (y0 + y1) / 2 : between(y0, std::max(y0, y1));
  s_.rt->stageToScreen().apply(sx, sy, x, y);
}

void Monkey::randomPoint(double& x, double& y) {
  // Now and then a little off the stage, as a finger at the edge.
  s_.rt->stageToScreen().apply(between(-20, kStageW + 20), between(-20, kStageH + 20), x, y);
}

void Monkey::tap(double x, double y) {
  s_.rt->postInput({RawInput::Type::Move, 0, x, y});
  s_.rt->postInput({RawInput::Type::Down, 0, x, y});
  // Holds the finger down for 1 to 3 frames, so that press and release do not share a frame.
  tick(1 + below(3));
  s_.rt->postInput({RawInput::Type::Up, 0, x, y});
  tick();
}

void Monkey::drag(double x0, double y0, double x1, double y1, int id) {
  int steps = 1 + below(12);
  s_.rt->postInput({RawInput::Type::Move, id, x0, y0});
  s_.rt->postInput({RawInput::Type::Down, id, x0, y0});
  tick();
  for (int k = 1; k <= steps; ++k) {
    // With 4 steps t is 0.25, 0.5, 0.75 and 1, so the last move lands on the point where the
    // finger is lifted.
    double t = double(k) / steps;
    s_.rt->postInput({RawInput::Type::Move, id, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    tick();
  }
  s_.rt->postInput({RawInput::Type::Up, id, x1, y1});
  tick();
}

// Two to four fingers down at once, moved, and lifted in a random order.
void Monkey::fingers() {
  int n = 2 + below(3);
  std::vector<std::pair<double, double>> at(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    auto& [x, y] = at[static_cast<std::size_t>(i)];
    if (Clip* c = below(2) ? someShownClip() : nullptr)
      stagePoint(c, x, y);
    else
      randomPoint(x, y);
    // Ids from 100 keep these fingers apart from finger 0 of tap() and the one-finger drags. The
    // optional tick makes some land in the same frame and others one after another.
    s_.rt->postInput({RawInput::Type::Down, 100 + i, x, y});
    if (below(2)) tick();
  }
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < n; ++i) {
      auto& [x, y] = at[static_cast<std::size_t>(i)];
      x += between(-30, 30);
      y += between(-30, 30);
      s_.rt->postInput({RawInput::Type::Move, 100 + i, x, y});
    }
    tick();
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::shuffle(order.begin(), order.end(), rng_);
  for (int i : order) {
    auto& [x, y] = at[static_cast<std::size_t>(i)];
    s_.rt->postInput({RawInput::Type::Up, 100 + i, x, y});
    if (below(2)) tick();
  }
  tick();
}

void Monkey::act() {
  // The limits below are running totals of percentages: 34 is 34 in 100, and 42 adds 8 more. Each
  // branch has to tick at least once, early returns included, or run() might not reach its frame
  // count.
  int r = below(100);
  double x, y, x1, y1;
  if (r < 34) {
    last_ = "tap on a shown clip";
    Clip* c = someShownClip();
    if (!c) return tick();
    last_ += " " + c->name() + " (" + c->className() + ")";
    stagePoint(c, x, y);
    tap(x, y);
  } else if (r < 42) {
    last_ = "tap anywhere";
    randomPoint(x, y);
    tap(x, y);
  } else if (r < 56) {
    int items = s_.itemCount ? s_.itemCount() : 0;
    // With items in the inventory, two drags in three start on one; testing items first also keeps
    // below() from getting 0.
    Clip* from = items && below(3) ? s_.itemAt(below(items)) : someShownClip();
    Clip* to = someShownClip();
    if (!from || !to) return tick();
    last_ = "drag " + from->className() + " to " + to->name() + " (" + to->className() + ")";
    stagePoint(from, x, y);
    stagePoint(to, x1, y1);
    drag(x, y, x1, y1, 0);
  } else if (r < 61) {
    last_ = "several fingers";
    fingers();
  } else if (r < 65) {
    last_ = "swipe";
    // Runs 300 wide about the middle of the stage: from x 170 to 470, or back.
    double dx = below(2) ? 300 : -300, cy = between(200, 900);
    s_.rt->stageToScreen().apply(kStageW / 2 - dx / 2, cy, x, y);
    s_.rt->stageToScreen().apply(kStageW / 2 + dx / 2, cy, x1, y1);
    drag(x, y, x1, y1, 0);
  } else if (r < 69) {
    last_ = "background and foreground";
    Event ev;
    ev.kind = EventKind::Deactivate;
    s_.rt->post(s_.device, ev);
    tick(1 + below(20));
    // One time in five the game is left in the background, and the following actions meet it
    // there.
    if (below(5)) {
      ev.kind = EventKind::Activate;
      s_.rt->post(s_.device, ev);
      tick();
    }
  } else if (r < 72) {
    last_ = "activate";
    Event ev;
    ev.kind = EventKind::Activate;
    s_.rt->post(s_.device, ev);
    tick();
  } else if (r < 80) {
    if (s_.ads->fullscreenShowing() && below(4)) {
      bool watch = below(2);
      last_ = watch ? "ad watch" : "ad close";
      if (watch)
        s_.ads->watchToEnd();
      else
        s_.ads->closeEarly();
    } else {
      // Each type comes up one time in three: a third for the banner, then half of the remaining
      // two thirds for each of the others.
      AdType t = below(3) == 0   ? AdType::Banner
                 : below(2) == 0 ? AdType::RewardedVideo
                                 : AdType::Interstitial;
      bool ok = below(4) != 0;
      last_ = std::string("ad load ") + (ok ? "ok" : "fail");
      s_.ads->setNextOutcome(t, ok);
      if (ok) s_.ads->completePending(t);
    }
    tick();
  } else if (r < 85) {
    if (!s_.web->current()) return tick();
    int k = below(4);
    static const char* urls[] = {"https://www.example.com/apps/next", "http://www.example.net/",
                                 "javascript:alert(1)", "file:///etc/passwd", "about:blank"};
    if (k == 0) {
      last_ = "web complete";
      s_.web->complete();
    } else if (k == 1) {
      last_ = "web error";
      s_.web->error();
    } else {
      const char* u = urls[below(5)];
      last_ = std::string("web navigate ") + u;
      s_.web->navigate(u);
    }
    tick();
  } else if (r < 88) {
    if (!s_.share || !s_.share->dialogShowing()) return tick();
    last_ = "share answer";
    s_.share->answer(below(2));
    tick();
  } else if (r < 89) {
    last_ = "restart";
    // Replaces the runtime behind s_.rt, so no clip or runtime pointer may be kept across this
    // call.
    s_.restart();
    tick();
  } else if (r < 93) {
    if (labels_.empty()) return tick();
    std::string label = labels_[static_cast<std::size_t>(below(static_cast<int>(labels_.size())))];
    last_ = "goto " + label;
    // The label is captured by value because the posted call may run after this function's local
    // is gone.
    s_.rt->postCall([this, label] { s_.rt->root()->gotoAndStop(label); });
    tick();
  } else {
    last_ = "wait";
    // Three waits in four last 1 to 10 frames, the others 1 to 120.
    tick(1 + below(below(4) ? 10 : 120));
  }
}

void Monkey::check() {
  if (s_.strayItems) {
    std::string stray = s_.strayItems();
    if (!stray.empty())
      throw Fault{"an item clip of the stage controller is not in its inventory list: " + stray};
  }
}

void Monkey::report(const std::string& what, long long frames) {
  err_ << "monkey: seed " << seed_ << ": frame " << frame_ << " on " << screen_ << ", after "
       << last_ << ":\n  " << what << "\n  replay: pelmora --headless --monkey " << seed_
       << " --frames " << frames << "\n";
}

int Monkey::run(long long frames) {
  for (const auto& [label, frame] : s_.rt->root()->def().labels) labels_.push_back(label);
  // Sorted, so that a drawn index means the same label whatever order the definition holds them
  // in.
  std::sort(labels_.begin(), labels_.end());
  err_ << "monkey: seed " << seed_ << ", " << frames << " frames\n";
  long long actions = 0;
  std::set<std::string> seen;
  try {
    // Tested between actions only, so the last one may run past the limit by some frames.
    while (frame_ < frames) {
      // The screen the action starts on, for a report: after a fault the runtime may be gone.
      const std::string* l = s_.rt->root()->currentLabel();
      screen_ = l ? *l : "?";
      act();
      ++actions;
      check();
      if (const std::string* now = s_.rt->root()->currentLabel()) seen.insert(*now);
    }
  } catch (const Stopped&) {
    err_ << "monkey: seed " << seed_ << ": stopped by signal " << stopSignal() << " at frame "
         << frame_ << "\n";
    return stopStatus(stopSignal());
  } catch (const Fault& f) {
    // The report repeats the requested frame count, not the frame reached, so the replay line
    // starts the same run again. A fault ends with 1, any other exception with 70.
    report(f.what, frames);
    return 1;
  } catch (const std::exception& e) {
    report(std::string("unexpected error (an exception nothing caught): ") + e.what(), frames);
    return 70;
  } catch (...) {
    report("unexpected error (an exception nothing caught)", frames);
    return 70;
  }
  err_ << "monkey: seed " << seed_ << ": " << actions << " actions in " << frame_ << " frames, "
       << seen.size() << " of " << labels_.size() << " screens and stages seen, no fault\n";
  return 0;
}

}  // namespace pel
