#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/Session.h"

namespace pel {

// Runs a test script against a headless game: one command per line, `#` starts a comment.
// The language is documented in docs/driver.md.
class ScriptDriver {
 public:
  ScriptDriver(Session& s, std::ostream& out, std::ostream& err) : s_(s), out_(out), err_(err) {}
  // 0 when every expectation held; 1 at the first that failed; 2 for a script that cannot be
  // read or has a bad line; 128 + the signal's number when SIGTERM or SIGINT ended it.
  int runFile(const std::string& path);
  int runText(const std::string& text, const std::string& name);

 private:
  // Scripts are short; anything larger is not read.
  static constexpr std::size_t kMaxScriptBytes = 16 << 20;

  struct Fail {
    std::string msg;
  };
  // SIGTERM or SIGINT asked the run to end.
  struct Stopped {};
  void checkLine(const std::vector<std::string>& w);
  bool step(const std::vector<std::string>& w);
  void tick(int n = 1);
  Clip* clip(const std::string& path);
  Clip* needClip(const std::string& path);
  void point(const std::vector<std::string>& w, std::size_t& i, double& x, double& y);
  void screenPoint(Clip* c, double& x, double& y, const std::string& what);
  void tapAt(double x, double y);
  void drag(double x0, double y0, double x1, double y1);
  void show(const std::string& path);
  void expect(const std::vector<std::string>& w);
  void dump(Clip* c, int depth);
  std::string labelNow();

  Session& s_;
  std::ostream& out_;
  std::ostream& err_;
  std::size_t soundCursor_ = 0;
  int line_ = 0;
};

}  // namespace pel
