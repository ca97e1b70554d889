/*
 * Turns the command line into one run of the game: a content check, plain headless frames, a
 * script, a random player or the desktop window. runApp() goes through options, folders, settings,
 * save lock, SDL, fonts and content in that order, because later steps need what earlier ones
 * found. It then moves the loaded data into an App, whose launch() builds a Launch for both modes.
 * App holds the screen size and clock offset that the next launch is made with.
 */
#include "App.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/Launch.h"
#include "app/Register.h"
#include "app/WindowedLaunch.h"
#include "driver/Monkey.h"
#include "driver/ScriptDriver.h"
#include "frame/HeldItem.h"
#include "frame/InventoryHolder.h"
#include "frame/StageController.h"
#include "runtime/Content.h"
#include "runtime/Runtime.h"
#include "sdl/Platform.h"
#include "services/Files.h"
#include "services/Logs.h"
#include "services/SaveRecordLock.h"
#include "services/Settings.h"
#include "services/StopSignal.h"

#ifndef PELMORA_CONTENT_DIR
#define PELMORA_CONTENT_DIR "content"
#endif

namespace pel {

namespace fs = std::filesystem;

namespace {

constexpr int kStageW = 640, kStageH = 1138;

struct Options {
  bool help = false, headless = false, checkContent = false, monkey = false;
  std::uint64_t monkeySeed = 0;
  std::string script, saveDir, settingsFile, device, manufacturer, contentDir;
  int fps = 0, frames = 300;
};

const char* kHelp = R"(Usage: pelmora [options]
  --help               show this list and exit
  --headless           run without a window and without an audio device, as fast as it can
  --script FILE        drive the headless game with a test script (see docs/driver.md)
  --frames N           headless without a script: run N frames, then exit (default 300)
  --monkey SEED        headless: a random player, seeded, plays for --frames frames and fails
                       at the first fault it sees (see the README)
  --save-dir DIR       folder of the save record (default: the per-user data folder)
  --settings FILE      settings file to use instead of the shipped content/settings.json
  --device OS          android, ios or other (default: the settings' device, android)
  --manufacturer STR   the device manufacturer string (default: the settings')
  --fps N              frames per second (default: the settings', 30)
  --content DIR        the content folder (default: the one shipped beside the game)
  --check-content      only load and check the content and the settings, then exit
)";

// Returns false with err set at the first bad argument. An option given twice keeps its last
// value, and the checks across options wait until the loop is over, so the order on the command
// line does not matter to them.
bool parse(int argc, char** argv, Options& o, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so `--script --headless`
    // makes --headless the file name.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        err = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto intValue = [&](int& out, int lo, int hi) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // *end catches trailing text: "30x" stops at the x. A number too big for long comes back as
      // the largest long, which the upper limit then refuses.
      if (!end || *end || n < lo || n > hi) {
        err = a + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = static_cast<int>(n);
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--check-content")
      o.checkContent = true;
    else if (a == "--script")
      ok = value(o.script);
    else if (a == "--save-dir")
      ok = value(o.saveDir);
    else if (a == "--settings")
      ok = value(o.settingsFile);
    else if (a == "--device")
      ok = value(o.device);
    else if (a == "--manufacturer")
      ok = value(o.manufacturer);
    else if (a == "--content")
      ok = value(o.contentDir);
    else if (a == "--monkey") {
      std::string v;
      ok = value(v);
      char* end = nullptr;
      errno = 0;
      unsigned long long n = ok ? std::strtoull(v.c_str(), &end, 10) : 0;
      // strtoull wraps "-1" to the largest value, so a leading minus is refused; an empty value
      // would otherwise pass as seed 0. Overflow shows only in errno, which the call never clears
      // itself, hence the reset above.
      if (ok && (v.empty() || v[0] == '-' || !end || *end || errno == ERANGE)) {
        err = "--monkey takes a seed, a whole number from 0";
        return false;
      }
      o.monkey = true;
      o.monkeySeed = n;
    } else if (a == "--fps")
      ok = intValue(o.fps, 1, 240);
    else if (a == "--frames")
      ok = intValue(o.frames, 0, 100000000);
    else {
      err = "unknown option " + a + " (see --help)";
      return false;
    }
    if (!ok) return false;
  }
  if (!o.device.empty() && o.device != "android" && o.device != "ios" && o.device != "other") {
    err = "--device takes android, ios or other";
    return false;
  }
  // Both drivers work without a window, so they imply --headless, which also spares them the
  // display check in runApp().
  if (!o.script.empty() || o.monkey) o.headless = true;
  if (!o.script.empty() && o.monkey) {
    err = "--script and --monkey do not go together";
    return false;
  }
  return true;
}

// Prefers the folder beside the executable, then the one built in, then "content" under the
// working directory. The error_code overloads turn a path that cannot be looked up into a miss
// instead of an exception.
std::string defaultContentDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
  for (fs::path p : {exe.parent_path() / "content", fs::path(PELMORA_CONTENT_DIR)})
    if (fs::is_directory(p, ec)) return p.string();
  return "content";
}

// Keeps an empty result empty: joined with "pelmora" it would become a relative folder and hide
// the failure that `why` explains.
std::string defaultSaveDir(std::string& why) {
  std::string data = userDataDir(why);
  return data.empty() ? data : (fs::path(data) / "pelmora").string();
}

Os osOf(const std::string& s) {
  return s == "ios" ? Os::Ios : s == "other" ? Os::Other : Os::Android;
}

// Owns the settings, content and factory that launches are made from by reference, so a launch
// must be gone before its App. runHeadless() and runDesktop() keep theirs in locals for that.
class App {
 public:
  App(Options o, Settings s, Content c, ClipFactory f)
      : opt_(std::move(o)),
        settings_(std::move(s)),
        content_(std::move(c)),
        factory_(std::move(f)) {}

  std::unique_ptr<Launch> launch(bool desktop) {
    LaunchOptions lo;
    lo.desktop = desktop;
    lo.saveDir = opt_.saveDir;
    if (!opt_.device.empty()) lo.os = osOf(opt_.device);
    lo.manufacturer = opt_.manufacturer;
    lo.screenW = screenW_;
    lo.screenH = screenH_;
    lo.fps = fps();
    lo.clockOffsetMs = clockMs_;
    return Launch::make(content_, factory_, settings_, log_, lo);
  }

  int fps() const { return opt_.fps ? opt_.fps : settings_.fps; }

  int runHeadless() {
    screenW_ = kStageW;
    screenH_ = kStageH;
    auto L = launch(false);
    if (opt_.script.empty() && !opt_.monkey) {
      for (int i = 0; i < opt_.frames; ++i) {
        if (stopSignal()) return stopStatus(stopSignal());
        L->rt->tick();
      }
      return 0;
    }
    Session s;
    L->bind(s);
    s.restart = [&] {
      // Read before the old launch goes, since its frame clock is the source. The offset counts
      // from the epoch: a clock 60000 ms past it makes the next launch start at 61000 ms.
      clockMs_ = L->frameClock->nowMs() - FrameClock::kEpochMs + 1000;  // time goes on
      // The old launch is destroyed before the new one is made, so two never work on the same save
      // folder at once.
      L.reset();
      L = launch(false);
      // Until this call the session still points at the freed runtime and services. The callbacks
      // below need no renewal: they hold L by reference and so see the new launch.
      L->bind(s);
    };
    s.shot = [&](const std::string& png, std::string& error) { return shot(*L, png, error); };
    s.itemCount = [&] {
      // Gives 0 before there is a root, on a screen without a "game" clip, and when that clip
      // holds no inventory.
      auto* h = L->rt->root() ? dynamic_cast<InventoryHolder*>(L->rt->root()->findIfAny("game"))
                              : nullptr;
      return h ? h->itemCount() : 0;
    };
    s.itemAt = [&](int i) -> Clip* {
      auto* h = dynamic_cast<InventoryHolder*>(L->rt->root()->findIfAny("game"));
      return h ? h->itemAt(i) : nullptr;
    };
    // Looks for HeldItem children of the stage controller that itemMcList lacks and joins their
    // class names, so two of them give "A, B". An empty answer means none, or no stage controller
    // at all.
    s.strayItems = [&] {
      std::string out;
      auto* game = L->rt->root() ? dynamic_cast<StageController*>(L->rt->root()->findIfAny("game"))
                                 : nullptr;
      if (!game) return out;
      for (std::size_t i = 0; i < game->childCount(); ++i) {
        auto* item = dynamic_cast<HeldItem*>(game->childAt(i));
        if (item && std::find(game->itemMcList.begin(), game->itemMcList.end(), item) ==
                        game->itemMcList.end())
          out += (out.empty() ? "" : ", ") + item->itemClip().className();
      }
      return out;
    };
    if (opt_.monkey) {
      Monkey monkey(s, std::cerr, opt_.monkeySeed);
      return monkey.run(opt_.frames);
    }
    ScriptDriver driver(s, std::cout, std::cerr);
    return driver.runFile(opt_.script);
  }

  bool shot(Launch& L, const std::string& png, std::string& error) {
    if (!shots_) shots_ = std::make_unique<OffscreenShots>(content_.dir, fonts_, kStageW, kStageH);
    return shots_->shoot(*L.rt, png, error);
  }

  int runDesktop() {
    // The window's size arrives with its request for a launch; it is stored first because launch()
    // reads it from the members.
    WindowedLaunch game([this](int screenW, int screenH) {
      screenW_ = screenW;
      screenH_ = screenH;
      return launch(true);
    });
    return runWindow(game, content_.dir, fonts_, fps());
  }

  // Set by runApp() after construction and before a run, since shot() and runDesktop() pass it on.
  FontFiles fonts_;

 private:
  Options opt_;
  Settings settings_;
  Content content_;
  ClipFactory factory_;
  StderrLog log_;
  int screenW_ = kStageW, screenH_ = kStageH;
  std::int64_t clockMs_ = 0;
  std::unique_ptr<OffscreenShots> shots_;
};

// The style's font that the system does not have, as a content message; empty when both are
// there.
std::string missingFont(const Content& c, const FontFiles& found) {
  auto missing = [](const char* field, const std::string& name) {
    return std::string("style.json: ") + field + ": font file \"" + name +
           "\" is not one of the system's fonts (fc-list lists them; fonts of your own go in "
           "~/.local/share/fonts)";
  };
  if (found.regular.empty()) return missing("font", c.font);
  if (!c.boldFont.empty() && found.bold.empty()) return missing("boldFont", c.boldFont);
  return {};
}

bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

}  // namespace

int runApp(int argc, char** argv) {
  installStopSignals();
  Options opt;
  std::string err;
  if (!parse(argc, argv, opt, err)) {
    std::cerr << "pelmora: " << err << "\n";
    return 2;
  }
  if (opt.help) {
    std::cout << kHelp;
    return 0;
  }
  if (opt.contentDir.empty()) opt.contentDir = defaultContentDir(argv[0]);
  if (opt.saveDir.empty() && !opt.checkContent) {
    opt.saveDir = defaultSaveDir(err);
    if (opt.saveDir.empty()) {
      std::cerr << "pelmora: no folder for the save record: " << err
                << "; name one with --save-dir DIR\n";
      return 1;
    }
  }
  if (opt.settingsFile.empty())
    opt.settingsFile = (fs::path(opt.contentDir) / "settings.json").string();

  if (!opt.headless && !opt.checkContent && !hasDisplay()) {
    std::cerr << "pelmora: no display found; to play without a window, drive the game with a "
                 "script: --headless --script FILE (see docs/driver.md)\n";
    return 1;
  }
  auto settings = Settings::load(opt.settingsFile, err);
  if (!settings) {
    std::cerr << "pelmora: " << err << "\n";
    return 1;
  }
  // One game at a time on a record, for the whole run (restarts included): two would write
  // over each other's saves.
  std::unique_ptr<SaveRecordLock> saveLock;
  // The lock is taken on the folder and the application id, so the settings must be loaded first.
  if (!opt.checkContent) {
    SaveRecordLock::Outcome got;
    saveLock = SaveRecordLock::take(opt.saveDir, settings->device.applicationId, got, err);
    if (got == SaveRecordLock::Outcome::InUse) {
      std::cerr << "pelmora: " << err << "\n";
      return 1;
    }
    // A lock that cannot be had is only reported and the game goes on; a record in use has already
    // ended the run above.
    if (got == SaveRecordLock::Outcome::Unavailable) std::cerr << "pelmora: " << err << "\n";
  }
  auto sdl = SdlSession::start(!opt.headless && !opt.checkContent, err);
  if (!sdl) {
    std::cerr << "pelmora: " << err << "\n";
    return 1;
  }
  int rc = 0;
  {
    ClipFactory factory;
    registerGame(factory);
    // Texts are measured with the game fonts when they are there; a missing one is named once
    // the rest of the content is known to load.
    StyleFonts named = styleFonts(opt.contentDir);
    FontFiles fonts = findFonts(named.regular, named.bold);
    std::unique_ptr<TextMeasurer> measurer = makeTextMeasurer(fonts);
    std::optional<Content> content = loadContent(opt.contentDir, factory, measurer.get(), err);
    measurer.reset();
    if (content && (content->font != named.regular || content->boldFont != named.bold))
      fonts = findFonts(content->font, content->boldFont);
    // Assigning also clears what earlier steps left in err, such as the message of an unavailable
    // lock, so the test below sees just the fonts' result.
    if (content) err = missingFont(*content, fonts);
    if (!content || !err.empty()) {
      // The loader quotes the file's own bytes; only printable text goes out.
      std::cerr << "pelmora: content: " << printableText(err, 2000) << "\n";
      rc = 1;
    } else if (opt.checkContent) {
      std::cout << "content ok: " << content->defs.size() << " clip classes, "
                << content->graphics.size() << " graphics, " << content->sounds.size()
                << " sounds\n";
    } else {
      // settings, content and factory are moved from here and must not be read afterwards; opt is
      // copied, because opt.headless is still needed below.
      App app(opt, std::move(*settings), std::move(*content), std::move(factory));
      app.fonts_ = fonts;
      rc = opt.headless ? app.runHeadless() : app.runDesktop();
      // A run that was cut short by a signal but ended with 0 reports the signal; a failure keeps
      // its own code.
      if (stopSignal() && rc == 0) rc = stopStatus(stopSignal());
    }
  }
  return rc;
}

}  // namespace pel
