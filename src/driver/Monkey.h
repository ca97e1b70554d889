#pragma once

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "driver/Session.h"

namespace pel {

class Clip;

// A random player for soak runs: taps on what is shown, drags, several fingers, swipes, the
// app sent to the background and back, ad loads, watches and closes, web view answers and
// restarts, on every root label. The generator is seeded, so a seed replays the same run.
// It stops at the first fault it can see itself (an item clip of the stage controller outside
// its inventory list); crashes and sanitizer reports end the process, and a hang is caught by
// the caller's time limit.
class Monkey {
 public:
  Monkey(Session& s, std::ostream& err, std::uint64_t seed)
      : s_(s), err_(err), seed_(seed), rng_(seed) {}
  // 0 when `frames` frames passed without a fault; 1 at a fault; 70 at an exception nothing
  // caught; 128 + the signal when SIGTERM or SIGINT ended the run. A fault and an exception are
  // reported with the frame, the screen and the action in progress.
  int run(long long frames);

 private:
  struct Stopped {};
  struct Fault {
    std::string what;
  };
  void tick(int n = 1);
  void act();
  void check();
  void report(const std::string& what, long long frames);
  int below(int n);  // 0 .. n-1
  double between(double lo, double hi);
  Clip* someShownClip();
  void stagePoint(Clip* c, double& x, double& y);
  void randomPoint(double& x, double& y);
  void tap(double x, double y);
  void drag(double x0, double y0, double x1, double y1, int id);
  void fingers();

  Session& s_;
  std::ostream& err_;
  std::uint64_t seed_;
  std::mt19937_64 rng_;
  long long frame_ = 0;
  std::string last_;    // the action in progress, for the report
  std::string screen_;  // the root label it started on
  std::vector<std::string> labels_;
};

}  // namespace pel
