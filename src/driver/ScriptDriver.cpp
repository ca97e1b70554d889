/*
 * Plays a text script against a session, one command per line, and stops at the first line that
 * does not hold. The text is walked twice: checkLine tests the form of each line without touching
 * the session, then step carries the lines out in order and passes most expect lines on to expect.
 * Point operands become screen pixels only when their line runs, since clips move, and reach the
 * runtime as posted input followed by a frame from tick. Failures travel as exceptions to runText,
 * which turns them into the exit status. The sound cursor is kept from one line to the next.
 */
#include "driver/ScriptDriver.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "services/ConfigDevice.h"
#include "services/Files.h"
#include "services/Logs.h"
#include "services/RecordingSound.h"
#include "services/SaveRecord.h"
#include "services/ShareStandIn.h"
#include "services/SimulatedAds.h"
#include "services/StopSignal.h"
#include "services/SystemBrowser.h"
#include "services/WebViewStandIn.h"

namespace pel {

namespace {

// The stage size in stage units. Swipes and on-screen tests are worked out in these units, and
// stageToScreen turns the result into pixels last.
constexpr double kStageW = 640, kStageH = 1138;
// Frames an until line waits when it gives no limit: 100 seconds at 30 frames a second.
constexpr int kDefaultWithin = 3000;

// Splits at white space, which also drops a carriage return at the end of the line. A word that
// begins with # ends the line, so "wait 5 # pause" gives two words, while "a#b" stays one word. A
// blank or pure comment line gives an empty vector, which runText skips before anyone reads w[0].
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string t;
  while (in >> t) {
    if (t[0] == '#') break;
    w.push_back(t);
  }
  return w;
}

// The rest of a line after its first n words, as written (for texts with spaces).
std::string restOf(const std::string& line, int n) {
  // Unlike words, this treats # as plain text. With n = 2, "expect shared  Hi  there " gives "Hi
  // there": the inner spacing is kept and only the ends are trimmed.
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  // With fewer than n words i stops at the line's size, where substr gives an empty string rather
  // than throwing.
  std::string r = line.substr(i);
  while (!r.empty() && std::isspace(static_cast<unsigned char>(r.back()))) r.pop_back();
  return r;
}

// Coordinates, alphas and volumes: finite and of a size a stage can have.
constexpr double kMaxCoordinate = 1e6;
// Frame counts: about four days of play at 30 frames a second.
constexpr long long kMaxFrames = 10'000'000;

// strtod would skip leading white space, so that is refused first; then the whole word must be
// used up. "nan" and "inf" do parse and are stopped by isfinite, "1e999" by ERANGE, and "1000001"
// by the size limit, while "1e6" just passes.
bool isNumber(const std::string& s) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && errno != ERANGE && std::isfinite(v) &&
         std::abs(v) <= kMaxCoordinate;
}

// Written as a number at all (even one out of range): a point operand of this form is X Y.
bool looksNumeric(const std::string& s) {
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  // The value is dropped on purpose. "1e9" counts as numeric here but fails isNumber, so it is
  // reported as a bad x and not searched for as a clip named 1e9.
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// The runtime_error thrown here makes runText return 2, the status of a bad script, not the 1 of
// an expectation that failed.
double number(const std::string& s, const std::string& what) {
  if (!isNumber(s))
    throw std::runtime_error("expected a number for " + what + ", got \"" + printableText(s, 40) +
                             "\"");
  return std::strtod(s.c_str(), nullptr);
}

// A whole number in [lo, hi], written in digits: "2.7", "1e10", "nan" and out-of-range values
// are bad operands, never converted.
int whole(const std::string& s, const std::string& what, long long lo, long long hi) {
  long long n = 0;
  const char* b = s.data();
  const char* e = b + s.size();
  // from_chars takes a minus sign but no plus, so one plus is stepped over: "+5" gives 5.
  if (b != e && *b == '+') ++b;
  // from_chars stops at the first character that does not fit, so "2.7" leaves end at the dot.
  // That is why end must equal e below.
  auto [end, ec] = std::from_chars(b, e, n);
  if (s.empty() || ec != std::errc() || end != e || n < lo || n > hi)
    throw std::runtime_error("expected a whole number from " + std::to_string(lo) + " to " +
                             std::to_string(hi) + " for " + what + ", got \"" +
                             printableText(s, 40) + "\"");
  // The cast keeps the value only while lo and hi lie within int. The callers in this file pass at
  // most INT_MIN to INT_MAX.
  return static_cast<int>(n);
}

// Throws unless w[i] is one of `options`.
void oneOf(const std::vector<std::string>& w, std::size_t i,
           std::initializer_list<const char*> options, const std::string& form) {
  // A missing word and a wrong word both fall through to the same message, which shows the full
  // form of the command.
  if (i < w.size())
    for (const char* o : options)
      if (w[i] == o) return;
  throw std::runtime_error("expected " + form);
}

// Ten significant digits, for messages and dump only; comparisons use the double itself. Two
// values that differ after the tenth digit therefore print alike.
std::string fmt(double v) {
  std::ostringstream o;
  o << std::setprecision(10) << v;
  return o.str();
}

// Takes "video" as a second word for rewarded. An unknown word gives nullopt, so the caller can
// word the error with the full command.
std::optional<AdType> adType(const std::string& s) {
  if (s == "banner") return AdType::Banner;
  if (s == "rewarded" || s == "video") return AdType::RewardedVideo;
  if (s == "interstitial") return AdType::Interstitial;
  return std::nullopt;
}

}  // namespace

// Any result but FileRead::Ok ends with 2 before a line is looked at. The path then serves as the
// name in front of each reported line number.
int ScriptDriver::runFile(const std::string& path) {
  std::string text, what;
  if (readRegularFile(path, kMaxScriptBytes, text, what) != FileRead::Ok) {
    err_ << "pelmora: cannot read script " << path << ": " << what << "\n";
    return 2;
  }
  return runText(text, path);
}

// Returns 0 when the last line is done, 1 at a Fail, 2 at a bad line or another exception, and
// stopStatus of the signal when one ended the run. Whatever the earlier lines did to the session
// stays done, as nothing is rolled back.
int ScriptDriver::runText(const std::string& text, const std::string& name) {
  // Read and check the whole script first: a script with a bad line does not run at all.
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Blank lines are stored too, so that index + 1 is the line number in the script.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto w = words(lines[i]);
    if (w.empty()) continue;
    try {
      checkLine(w);
    } catch (const std::exception& e) {
      err_ << name << ":" << i + 1 << ": " << printableText(lines[i]) << "\n  "
           << printableText(e.what(), 2000) << "\n";
      // Only the first bad line is reported, and the session has not been touched at this point.
      return 2;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    line_ = static_cast<int>(i) + 1;
    auto w = words(lines[i]);
    if (w.empty()) continue;
    try {
      // tick makes the same test, but lines such as expect or dump run no frame, so a long row of
      // them would not notice a signal without this one. Both throws end in the same handler.
      if (stopSignal()) throw Stopped{};
      // This one form is handled here and not in expect, because the words in w have lost their
      // spacing and the shared text must match as written.
      if (w[0] == "expect" && w.size() >= 2 && w[1] == "shared") {
        std::string want = restOf(lines[i], 2);
        std::string seen = s_.share ? s_.share->lastText() : "";
        // The count is tested as well as the text: with nothing shared, seen can be empty, and an
        // empty wanted text would otherwise match it.
        if (!s_.share || s_.share->shareCount() == 0 || seen != want)
          throw Fail{"expected the shared text \"" + want + "\", saw \"" + seen + "\""};
        continue;
      }
      step(w);
    } catch (const Stopped&) {
      err_ << name << ":" << line_ << ": stopped by signal " << stopSignal() << "\n";
      return stopStatus(stopSignal());
    } catch (const Fail& f) {
      err_ << name << ":" << line_ << ": " << printableText(lines[i]) << "\n  "
           << printableText(f.msg, 2000) << "\n";
      return 1;
    } catch (const std::exception& e) {
      err_ << name << ":" << line_ << ": " << printableText(lines[i]) << "\n  "
           << printableText(e.what(), 2000) << "\n";
      return 2;
    }
  }
  return 0;
}

// The operands of one line, checked before anything runs.
void ScriptDriver::checkLine(const std::vector<std::string>& w) {
  const std::string& cmd = w[0];
  // Turns a missing operand into an exception instead of a read past the end. Where arg is called
  // below and its result dropped, that check is the whole purpose.
  auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= w.size()) throw std::runtime_error("missing operand for " + cmd);
    return w[i];
  };
  // Moves i past the operand exactly as point does when the line runs. For "drag item 2 to 320
  // 500" i goes from 1 to 3, where "to" must stand, and then from 4 to 6. A new kind of point must
  // be added in both places.
  auto checkPoint = [&](std::size_t& i) {
    if (i >= w.size()) throw std::runtime_error("expected PATH, item N or X Y");
    if (w[i] == "item") {
      whole(arg(i + 1), "item", 1, 1000);
      i += 2;
    } else if (looksNumeric(w[i])) {
      number(w[i], "x");
      number(arg(i + 1), "y");
      i += 2;
    } else {
      // A clip path can only be taken as it is: which clips exist depends on the frame reached
      // when the line runs.
      ++i;
    }
  };
  // The limit is optional, and i is where it may start: 3 after "until label L", 4 after "until
  // PATH frame N".
  auto within = [&](std::size_t i) {
    if (i < w.size()) {
      if (w[i] != "within") throw std::runtime_error("expected within M");
      whole(arg(i + 1), "within", 0, kMaxFrames);
    }
  };
  if (cmd == "wait") {
    whole(arg(1), "frames", 0, kMaxFrames);
  } else if (cmd == "until") {
    if (arg(1) == "label") {
      arg(2);
      within(3);
    } else {
      if (arg(2) != "frame") throw std::runtime_error("expected `until PATH frame N`");
      whole(arg(3), "frame", 1, INT_MAX);
      within(4);
    }
  } else if (cmd == "tap" || cmd == "press" || cmd == "release") {
    std::size_t i = 1;
    checkPoint(i);
  } else if (cmd == "drag") {
    std::size_t i = 1;
    checkPoint(i);
    if (i >= w.size() || w[i] != "to") throw std::runtime_error("expected `drag FROM to TO`");
    ++i;
    checkPoint(i);
  } else if (cmd == "swipe") {
    oneOf(w, 1, {"left", "right"}, "swipe left|right");
  } else if (cmd == "touch") {
    oneOf(w, 1, {"begin", "move", "end"}, "touch begin|move|end ID X Y");
    whole(arg(2), "touch id", 0, 1000000);
    number(arg(3), "x");
    number(arg(4), "y");
  } else if (cmd == "show" || cmd == "goto" || cmd == "shot") {
    // Only the presence of the operand can be tested now; the clip, label or output is dealt with
    // when the line runs.
    arg(1);
  } else if (cmd == "ad") {
    oneOf(w, 1, {"load", "watch", "close"}, "ad load|watch|close");
    if (w[1] == "load") {
      if (!adType(arg(2)))
        throw std::runtime_error("expected ad load banner|rewarded|interstitial ok|fail");
      oneOf(w, 3, {"ok", "fail"}, "ad load TYPE ok|fail");
    }
  } else if (cmd == "app") {
    oneOf(w, 1, {"deactivate", "activate"}, "app deactivate|activate");
  } else if (cmd == "web") {
    oneOf(w, 1, {"complete", "error", "navigate"}, "web complete|error|navigate URL");
    if (w[1] == "navigate") arg(2);
  } else if (cmd == "share") {
    oneOf(w, 1, {"ok", "cancel"}, "share ok|cancel");
  } else if (cmd == "set") {
    if (arg(1) != "save") throw std::runtime_error("expected set save KEY VALUE");
    if (!SaveRecord::validKey(arg(2)))
      throw std::runtime_error("a save key is letters, digits and _, got \"" +
                               printableText(arg(2), 40) + "\"");
    // The form of the value picks the stored type: true and false become a bool, digits an int.
    if (arg(3) != "true" && arg(3) != "false") whole(arg(3), "value", INT_MIN, INT_MAX);
  } else if (cmd == "expect") {
    const std::string& what = arg(1);
    if (what == "items") {
      whole(arg(2), "items", 0, 1000);
    } else if (what == "item") {
      whole(arg(2), "slot", 1, 1000);
      arg(3);
    } else if (what == "save") {
      arg(2);
      if (arg(3) != "true" && arg(3) != "false" && arg(3) != "absent")
        whole(arg(3), "value", INT_MIN, INT_MAX);
    } else if (what == "sound") {
      arg(2);
      // The count and the word "times" come together or not at all. "expect sound click 2 times"
      // has five words; testing w[3] for "times" catches a count left out.
      if (w.size() >= 4) {
        if (w[3] == "times" || w.size() < 5 || w[4] != "times")
          throw std::runtime_error("expected expect sound NAME [N times]");
        whole(w[3], "times", 0, INT_MAX);
      }
    } else if (what == "volume") {
      number(arg(2), "volume");
    } else if (what == "music") {
      oneOf(w, 2, {"playing", "stopped", "starts"}, "expect music playing|stopped|starts N");
      if (w[2] == "starts") whole(arg(3), "starts", 0, INT_MAX);
    } else if (what == "banner") {
      oneOf(w, 2, {"shown", "none"}, "expect banner shown|none");
    } else if (what == "fullscreen") {
      oneOf(w, 2, {"rewarded", "interstitial", "none"},
            "expect fullscreen rewarded|interstitial|none");
    } else if (what == "webview") {
      oneOf(w, 2, {"open", "none"}, "expect webview open|none");
    } else if (what == "sheet") {
      oneOf(w, 2, {"open", "shared", "cancelled", "none"},
            "expect sheet open|shared|cancelled|none");
    } else if (what == "label" || what == "opened" || what == "absent") {
      arg(2);
    } else if (what == "field") {
      // Asking for the last operand proves the earlier ones are there too: PATH, NAME and VALUE
      // are words 2, 3 and 4.
      arg(4);
    } else if (what != "shared") {
      // Any other word is a clip path, followed by the property to test. The keywords above are
      // matched first, so a clip whose path is just "items" or "music" cannot be named in this
      // form.
      const std::string& prop = arg(2);
      if (prop == "frame") {
        arg(3);
      } else if (prop == "alpha") {
        number(arg(3), "alpha");
      } else if (prop == "x") {
        number(arg(3), "x");
        if (w.size() >= 5) {
          if (w[4] != "y") throw std::runtime_error("expected expect PATH x X [y Y]");
          number(arg(5), "y");
        }
      } else if (prop == "y") {
        number(arg(3), "y");
      } else if (prop != "visible" && prop != "hidden" && prop != "present") {
        throw std::runtime_error("unknown expectation \"" + printableText(prop, 40) + "\"");
      }
    }
  } else if (cmd != "restart" && cmd != "dump") {
    throw std::runtime_error("unknown command \"" + printableText(cmd, 40) + "\"");
  }
}

// The signal is looked at before each frame, so even a wait of millions of frames ends promptly.
// Stopped passes through step and the other callers up to runText. With n = 0 nothing runs.
void ScriptDriver::tick(int n) {
  for (int i = 0; i < n; ++i) {
    if (stopSignal()) throw Stopped{};
    s_.rt->tick();
  }
}

Clip* ScriptDriver::clip(const std::string& path) {
  Runtime& rt = *s_.rt;
  if (path == "root") return rt.root();
  if (path == "stage") return &rt.stage();
  return rt.root()->findIfAny(path);  // an absent clip is the driver's to report
}

// Throws Fail and not a runtime_error, since a missing clip is a matter of how the game went and
// gives status 1, not 2. Use clip instead where absence is an allowed answer.
Clip* ScriptDriver::needClip(const std::string& path) {
  Clip* c = clip(path);
  if (!c) throw Fail{"no clip " + path + " on the current frame"};
  return c;
}

// On a frame without a label this gives text such as "frame 12". Script operands are single words,
// so that text never equals one and serves only for messages.
std::string ScriptDriver::labelNow() {
  const std::string* l = s_.rt->root()->currentLabel();
  return l ? *l : "frame " + std::to_string(s_.rt->root()->currentFrame());
}

// The centre of a clip's bounds clipped to the visible stage, in screen pixels.
void ScriptDriver::screenPoint(Clip* c, double& x, double& y, const std::string& what) {
  // The bounds are cut to the stage before the centre is taken. A clip reaching from x = -100 to
  // 60 is cut to 0 to 60 and gets x = 30, whereas its full centre, -20, would lie off the stage.
  Rect b = c->bounds();
  Rect screen = Rect::of(0, 0, kStageW, kStageH);
  if (b.empty || !b.overlaps(screen)) throw Fail{what + " is not on screen"};
  double x0 = std::max(b.x, 0.0), y0 = std::max(b.y, 0.0);
  double x1 = std::min(b.right(), kStageW), y1 = std::min(b.bottom(), kStageH);
  double sx = (x0 + x1) / 2, sy = (y0 + y1) / 2;
  s_.rt->stageToScreen().apply(sx, sy, x, y);
}

// A point operand: PATH, `item N` or `X Y` (stage units).
void ScriptDriver::point(const std::vector<std::string>& w, std::size_t& i, double& x, double& y) {
  // Tests its operands again although checkLine has done so, and leaves i just past what it used,
  // which is how drag finds "to".
  if (i >= w.size()) throw std::runtime_error("expected PATH, item N or X Y");
  if (w[i] == "item") {
    if (i + 1 >= w.size()) throw std::runtime_error("expected item N");
    int n = whole(w[i + 1], "item", 1, 1000);
    i += 2;
    // Scripts count slots from 1, itemAt from 0. A session that has not set itemAt is treated as
    // having no items, so itemCount is not called then.
    if (!s_.itemAt || n < 1 || n > s_.itemCount())
      throw Fail{"no item in slot " + std::to_string(n)};
    screenPoint(s_.itemAt(n - 1), x, y, "item " + std::to_string(n));
    return;
  }
  if (looksNumeric(w[i])) {
    if (i + 1 >= w.size()) throw std::runtime_error("expected X Y");
    // Written coordinates are not held to the stage, unlike clips and items, so a script can touch
    // a point outside it.
    double sx = number(w[i], "x"), sy = number(w[i + 1], "y");
    s_.rt->stageToScreen().apply(sx, sy, x, y);
    i += 2;
    return;
  }
  screenPoint(needClip(w[i]), x, y, w[i]);
  ++i;
}

// Press and release are posted in separate frames, so a tap takes two frames, which matters when a
// script counts them. The move puts the pointer in place before the press.
void ScriptDriver::tapAt(double x, double y) {
  s_.rt->postInput({RawInput::Type::Move, 0, x, y});
  s_.rt->postInput({RawInput::Type::Down, 0, x, y});
  tick();
  s_.rt->postInput({RawInput::Type::Up, 0, x, y});
  tick();
}

void ScriptDriver::drag(double x0, double y0, double x1, double y1) {
  // A drag takes ten frames: one for the press, one for each of the eight moves and one for the
  // release. At k = 8 t is exactly 1, so the pointer is already at the end point when it is
  // released.
  constexpr int kSteps = 8;
  s_.rt->postInput({RawInput::Type::Move, 0, x0, y0});
  s_.rt->postInput({RawInput::Type::Down, 0, x0, y0});
  tick();
  for (int k = 1; k <= kSteps; ++k) {
    double t = double(k) / kSteps;
    s_.rt->postInput({RawInput::Type::Move, 0, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    tick();
  }
  s_.rt->postInput({RawInput::Type::Up, 0, x1, y1});
  tick();
}

// Taps the pan buttons until the centre of the clip is on screen.
void ScriptDriver::show(const std::string& path) {
  // The clip is looked up again in each round, as a tap runs frames and the clip may be gone or
  // replaced after them. The limit of eight makes a clip that panning never brings in end as a
  // Fail, not an endless loop.
  for (int n = 0; n < 8; ++n) {
    Clip* c = needClip(path);
    Rect b = c->bounds();
    if (b.empty) throw Fail{path + " draws nothing"};
    double cx = b.centerX();
    // Only the horizontal centre decides. A clip from 600 to 700 overlaps the stage, but its
    // centre, 650, is beyond 640, so the view is panned once more.
    if (cx >= 0 && cx <= kStageW) return;
    const char* btn = cx > kStageW ? "game.rightBtn" : "game.leftBtn";
    Clip* pan = clip(btn);
    if (!pan || !pan->shownOnStage())
      throw Fail{"no view shows " + path + " (" + btn + " is not shown)"};
    double x, y;
    screenPoint(pan, x, y, btn);
    tapAt(x, y);
  }
  throw Fail{"no view shows " + path};
}

// Returns true whenever it returns; failures leave as exceptions, and runText ignores the result.
// Commands that post input or change ads, web view or share sheet run a frame before they return,
// so that the next line sees the effect.
bool ScriptDriver::step(const std::vector<std::string>& w) {
  const std::string& cmd = w[0];
  auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= w.size()) throw std::runtime_error("missing operand for " + cmd);
    return w[i];
  };
  if (cmd == "wait") {
    tick(whole(arg(1), "frames", 0, kMaxFrames));
  } else if (cmd == "until") {
    int within = kDefaultWithin;
    auto it = std::find(w.begin(), w.end(), "within");
    if (it != w.end() && it + 1 != w.end()) within = whole(*(it + 1), "within", 0, kMaxFrames);
    std::function<bool()> cond;
    std::string what;
    if (arg(1) == "label") {
      std::string l = arg(2);
      cond = [this, l] { return labelNow() == l; };
      what = "label " + l;
    } else {
      std::string p = arg(1);
      if (arg(2) != "frame") throw std::runtime_error("expected `until PATH frame N`");
      int f = whole(arg(3), "frame", 1, INT_MAX);
      cond = [this, p, f] {
        // Looked up on each test, because the clip may not exist yet. Absence counts as "not yet"
        // here rather than as a Fail.
        Clip* c = clip(p);
        return c && c->currentFrame() == f;
      };
      what = p + " frame " + std::to_string(f);
    }
    int n = 0;
    // The condition is tested before the first frame, so "within 0" asks about the present moment
    // only. "within 3" runs at most three frames and tests four times.
    while (!cond()) {
      if (n++ >= within) throw Fail{"no " + what + " within " + std::to_string(within) + " frames"};
      tick();
    }
  } else if (cmd == "tap" || cmd == "press" || cmd == "release") {
    std::size_t i = 1;
    double x, y;
    point(w, i, x, y);
    if (cmd == "tap") {
      tapAt(x, y);
    } else {
      // Only one half of a tap is sent, so lines between press and release can run while the
      // pointer is held down, for example a wait.
      s_.rt->postInput({RawInput::Type::Move, 0, x, y});
      s_.rt->postInput({cmd == "press" ? RawInput::Type::Down : RawInput::Type::Up, 0, x, y});
      tick();
    }
  } else if (cmd == "drag") {
    std::size_t i = 1;
    double x0, y0, x1, y1;
    point(w, i, x0, y0);
    if (i >= w.size() || w[i] != "to") throw std::runtime_error("expected `drag FROM to TO`");
    ++i;
    point(w, i, x1, y1);
    drag(x0, y0, x1, y1);
  } else if (cmd == "swipe") {
    // The swipe is centred on the stage at y = 569. Left starts at x = 320 + 150 = 470 and ends at
    // 170; right is the reverse.
    double cy = kStageH / 2, dx = arg(1) == "left" ? -300 : 300;
    if (arg(1) != "left" && arg(1) != "right")
      throw std::runtime_error("expected swipe left|right");
    double x0, y0, x1, y1;
    s_.rt->stageToScreen().apply(kStageW / 2 - dx / 2, cy, x0, y0);
    s_.rt->stageToScreen().apply(kStageW / 2 + dx / 2, cy, x1, y1);
    drag(x0, y0, x1, y1);
  } else if (cmd == "touch") {
    // The id lets a script hold several fingers at once. Each touch line runs a frame of its own,
    // so two begins land in successive frames, and no move is added before a begin.
    static const std::map<std::string, RawInput::Type> kinds{{"begin", RawInput::Type::Down},
                                                             {"move", RawInput::Type::Move},
                                                             {"end", RawInput::Type::Up}};
    auto k = kinds.find(arg(1));
    if (k == kinds.end()) throw std::runtime_error("expected touch begin|move|end ID X Y");
    int id = whole(arg(2), "touch id", 0, 1000000);
    double x, y;
    s_.rt->stageToScreen().apply(number(arg(3), "x"), number(arg(4), "y"), x, y);
    s_.rt->postInput({k->second, id, x, y});
    tick();
  } else if (cmd == "show") {
    show(arg(1));
  } else if (cmd == "ad") {
    if (arg(1) == "load") {
      auto t = adType(arg(2));
      if (!t) throw std::runtime_error("expected ad load banner|rewarded|interstitial ok|fail");
      // The outcome is set for ok and fail alike, but completePending is called only for ok.
      s_.ads->setNextOutcome(*t, arg(3) == "ok");
      if (arg(3) == "ok") s_.ads->completePending(*t);
      tick();
    } else if (arg(1) == "watch") {
      if (!s_.ads->fullscreenShowing()) throw Fail{"no full-screen ad is showing"};
      s_.ads->watchToEnd();
      tick();
    } else if (arg(1) == "close") {
      if (!s_.ads->fullscreenShowing()) throw Fail{"no full-screen ad is showing"};
      s_.ads->closeEarly();
      tick();
    } else {
      throw std::runtime_error("expected ad load|watch|close");
    }
  } else if (cmd == "app") {
    if (arg(1) != "deactivate" && arg(1) != "activate")
      throw std::runtime_error("expected app deactivate|activate");
    Event ev;
    ev.kind = arg(1) == "activate" ? EventKind::Activate : EventKind::Deactivate;
    s_.rt->post(s_.device, ev);
    tick();
  } else if (cmd == "web") {
    StandInWebView* v = s_.web->current();
    if (!v) throw Fail{"no web view is open"};
    if (arg(1) == "complete")
      s_.web->complete();
    else if (arg(1) == "error")
      s_.web->error();
    else if (arg(1) == "navigate")
      s_.web->navigate(arg(2));
    else
      throw std::runtime_error("expected web complete|error|navigate URL");
    tick();
  } else if (cmd == "share") {
    if (!s_.share || !s_.share->dialogShowing()) throw Fail{"no share sheet is showing"};
    // Any word but cancel counts as ok here; checkLine has already limited the word to those two.
    s_.share->answer(arg(1) != "cancel");
    tick();
  } else if (cmd == "expect") {
    expect(w);
  } else if (cmd == "set") {
    if (arg(1) != "save") throw std::runtime_error("expected set save KEY VALUE");
    // The same record, under the same application id, is what "expect save" reads. A 1 is stored
    // as an int, not as true, so expect it back as 1.
    SaveRecord& rec = s_.saves->open(s_.device->applicationId());
    const std::string& v = arg(3);
    if (v == "true" || v == "false")
      rec.setBool(arg(2), v == "true");
    else
      rec.setInt(arg(2), whole(v, "value", INT_MIN, INT_MAX));
    rec.flush();
    // Said only once the record is on disk, and at once: a run killed right after the line
    // has it kept (the kill test holds the game to that).
    if (rec.lastFlushOk()) out_ << "saved " << arg(2) << " " << v << std::endl;
  } else if (cmd == "goto") {
    std::string label = arg(1);
    // Which root labels exist is known only from the session, so checkLine cannot test this. A
    // wrong label counts as a script error, status 2.
    if (!s_.rt->root()->def().frameOf(label)) throw std::runtime_error("no root label " + label);
    s_.rt->postCall([this, label] { s_.rt->root()->gotoAndStop(label); });
    tick();
  } else if (cmd == "restart") {
    s_.restart();
    // From here on the next "expect sound" counts from the first entry of the effects list.
    soundCursor_ = 0;
  } else if (cmd == "shot") {
    std::string error;
    if (!s_.shot(arg(1), error)) throw std::runtime_error("shot " + arg(1) + ": " + error);
  } else if (cmd == "dump") {
    dump(w.size() > 1 ? needClip(w[1]) : s_.rt->root(), 0);
  }
  return true;
}

// Compares the present state with the line and throws Fail on a difference. It runs no frame, so
// several expect lines in a row look at the same moment.
void ScriptDriver::expect(const std::vector<std::string>& w) {
  auto arg = [&](std::size_t i) -> const std::string& {
    if (i >= w.size()) throw std::runtime_error("missing operand for expect");
    return w[i];
  };
  const std::string& what = arg(1);
  if (what == "label") {
    if (labelNow() != arg(2)) throw Fail{"expected label " + arg(2) + ", saw " + labelNow()};
  } else if (what == "items") {
    // Without an itemCount hook the count is 0, so "expect items 0" holds for a session that has
    // no items at all.
    int n = s_.itemCount ? s_.itemCount() : 0;
    if (n != whole(arg(2), "items", 0, 1000))
      throw Fail{"expected " + arg(2) + " items, saw " + std::to_string(n)};
  } else if (what == "item") {
    int n = whole(arg(2), "slot", 1, 1000);
    if (!s_.itemAt || n < 1 || n > s_.itemCount()) throw Fail{"no item in slot " + arg(2)};
    const std::string& kind = s_.itemAt(n - 1)->className();
    if (kind != arg(3))
      throw Fail{"expected item " + arg(2) + " to be " + arg(3) + ", saw " + kind};
  } else if (what == "save") {
    SaveRecord& rec = s_.saves->open(s_.device->applicationId());
    auto v = rec.get(arg(2));
    // The value is compared as text, so a script must write it the way it prints: 7, not +7 or
    // 007, even though checkLine takes those forms.
    std::string seen = !v                                 ? "absent"
                       : std::holds_alternative<bool>(*v) ? (std::get<bool>(*v) ? "true" : "false")
                                                          : std::to_string(std::get<int>(*v));
    if (seen != arg(3)) throw Fail{"expected save " + arg(2) + " " + arg(3) + ", saw " + seen};
  } else if (what == "sound") {
    const auto& fx = s_.sound->effects();
    // Counts only the effects added since the last "expect sound" line. The min keeps the start
    // inside the list should the cursor be beyond its end.
    int n = static_cast<int>(std::count(
        fx.begin() + static_cast<long>(std::min(soundCursor_, fx.size())), fx.end(), arg(2)));
    // The cursor passes all new effects, not just those with this name. After click, pop, click,
    // the line "expect sound click 2 times" holds, but an "expect sound pop" following it finds
    // nothing new and fails.
    soundCursor_ = fx.size();
    // With a count the number must match exactly, so "0 times" asks that the sound was not played.
    // Without one, a single occurrence is enough.
    if (w.size() >= 4) {
      if (n != whole(arg(3), "times", 0, INT_MAX))
        throw Fail{"expected sound " + arg(2) + " " + arg(3) + " times, heard it " +
                   std::to_string(n)};
    } else if (n == 0) {
      throw Fail{"expected sound " + arg(2) + ", not heard"};
    }
  } else if (what == "volume") {
    double v = s_.sound->volume();
    // The small slack lets 0.3 match a volume computed as 0.1 + 0.2, which differs in the last
    // bits.
    if (std::abs(v - number(arg(2), "volume")) > 1e-9)
      throw Fail{"expected volume " + arg(2) + ", saw " + fmt(v)};
  } else if (what == "music") {
    bool playing = s_.sound->musicPlaying();
    if (arg(2) == "starts") {
      int n = s_.sound->musicStarts();
      if (n != whole(arg(3), "starts", 0, INT_MAX))
        throw Fail{"expected " + arg(3) + " music starts, saw " + std::to_string(n)};
    } else if ((arg(2) == "playing") != playing) {
      throw Fail{std::string("expected music ") + arg(2) + ", it is " +
                 (playing ? "playing" : "stopped")};
    }
  } else if (what == "banner") {
    bool shown = s_.ads->bannerShown();
    if ((arg(2) == "shown") != shown)
      throw Fail{std::string("expected banner ") + arg(2) + ", it is " +
                 (shown ? "shown" : "none")};
  } else if (what == "fullscreen") {
    std::string seen = !s_.ads->fullscreenShowing()                        ? "none"
                       : s_.ads->fullscreenType() == AdType::RewardedVideo ? "rewarded"
                                                                           : "interstitial";
    if (seen != arg(2)) throw Fail{"expected full-screen ad " + arg(2) + ", saw " + seen};
  } else if (what == "opened") {
    // A match anywhere in the list will do, so neither order nor repeats are tested. The message
    // shows only the latest entry.
    const auto& list = s_.browser->opened();
    if (std::find(list.begin(), list.end(), arg(2)) == list.end())
      throw Fail{"expected " + arg(2) +
                 " opened; opened: " + (list.empty() ? std::string("nothing") : list.back())};
  } else if (what == "webview") {
    StandInWebView* v = s_.web->current();
    std::string seen = v ? "open" : "none";
    if (seen != arg(2)) throw Fail{"expected web view " + arg(2) + ", saw " + seen};
  } else if (what == "sheet") {
    const ShareStandIn* sh = s_.share;
    // The order of the tests matters: a sheet that is showing counts as open whatever became of an
    // earlier one, and lastShared is asked only when none is showing.
    std::string seen = !sh || sh->shareCount() == 0 ? "none"
                       : sh->dialogShowing()        ? "open"
                       : sh->lastShared()           ? "shared"
                                                    : "cancelled";
    if (seen != arg(2)) throw Fail{"expected share sheet " + arg(2) + ", saw " + seen};
  } else if (what == "field") {
    Clip* c = needClip(arg(2));
    std::string seen;
    if (!c->field(arg(3), seen)) throw Fail{arg(2) + " has no field " + arg(3)};
    // The wanted value is a single word, so a field whose text contains a space cannot match here.
    if (seen != arg(4))
      throw Fail{"expected " + arg(2) + "." + arg(3) + " " + arg(4) + ", saw " + seen};
  } else if (what == "absent") {
    if (clip(arg(2))) throw Fail{"expected no " + arg(2) + " on the current frame"};
  } else {
    // The clip must exist for every property, "hidden" included; a clip that is not on the frame
    // at all is tested with "expect absent PATH".
    Clip* c = needClip(what);
    const std::string& prop = arg(2);
    if (prop == "frame") {
      std::string want = arg(3);
      std::string seen = std::to_string(c->currentFrame());
      const std::string* lab = c->currentLabel();
      // The wanted frame may be a number or a label: on frame 3 labelled "open", both "frame 3"
      // and "frame open" hold.
      if (seen != want && !(lab && *lab == want))
        throw Fail{"expected " + what + " frame " + want + ", saw " + seen +
                   (lab ? " (" + *lab + ")" : "")};
    } else if (prop == "visible" || prop == "hidden") {
      bool v = c->shownOnStage();
      if (v != (prop == "visible"))
        throw Fail{"expected " + what + " " + prop + ", it is " + (v ? "visible" : "hidden")};
    } else if (prop == "alpha") {
      if (std::abs(c->alpha() - number(arg(3), "alpha")) > 1e-9)
        throw Fail{"expected " + what + " alpha " + arg(3) + ", saw " + fmt(c->alpha())};
    } else if (prop == "x") {
      // Positions must match exactly, without the slack that alpha and volume get, so the script
      // needs the precise value.
      if (c->x() != number(arg(3), "x"))
        throw Fail{"expected " + what + " x " + arg(3) + ", saw " + fmt(c->x())};
      if (w.size() >= 6 && w[4] == "y" && c->y() != number(arg(5), "y"))
        throw Fail{"expected " + what + " y " + arg(5) + ", saw " + fmt(c->y())};
    } else if (prop == "y") {
      if (c->y() != number(arg(3), "y"))
        throw Fail{"expected " + what + " y " + arg(3) + ", saw " + fmt(c->y())};
    } else if (prop == "present") {
      // found above
    } else {
      throw std::runtime_error("unknown expectation \"" + prop + "\"");
    }
  }
}

// Prints a clip and then its children in index order, two spaces deeper per level, in lines such
// as: door : Door frame 3/10 "open" stopped [10,20 30x40]. Hidden, alpha and bounds appear only
// when they tell something: not visible, alpha other than 1, bounds not empty.
void ScriptDriver::dump(Clip* c, int depth) {
  Rect b = c->bounds();
  out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ')
       << (c->name().empty() ? "(unnamed)" : c->name()) << " : " << c->className() << " frame "
       << c->currentFrame() << "/" << c->totalFrames();
  if (const std::string* l = c->currentLabel()) out_ << " \"" << *l << "\"";
  out_ << (c->isPlaying() ? " playing" : " stopped");
  if (!c->visible()) out_ << " hidden";
  if (c->alpha() != 1) out_ << " alpha " << fmt(c->alpha());
  if (!b.empty)
    out_ << " [" << fmt(b.x) << "," << fmt(b.y) << " " << fmt(b.w) << "x" << fmt(b.h) << "]";
  out_ << "\n";
  for (std::size_t i = 0; i < c->childCount(); ++i) dump(c->childAt(i), depth + 1);
}

}  // namespace pel
