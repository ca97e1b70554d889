// Params of the puzzle clips and the item table are checked when content loads: a wrong type,
// an unknown step or field, a frame or label out of range, an item class without its row or a
// row without its class each stop the start with file, clip and field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Register.h"
#include "runtime/ClipFactory.h"
#include "runtime/Content.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// A small stage: the scene is the root; `box` has three frames, the last labelled "done".
std::string stage(const std::string& sceneParams, const std::string& boxParams = "{}",
                  const std::string& extraClips = "", const std::string& tables = "{}") {
  // The arguments are pasted in unescaped, so each must be valid JSON for its place: whole
  // objects, except extraClips, which is empty or begins with a comma because it follows the Lock
  // entry. Rows below lean on the sizes here: Box has frames 1 to 3, so 4 and 9 are out of range,
  // and its one label is "done", so "three" and "win" are not found.
  return R"({"clips": {
    "Root": {"code": "StageScene", "frames": 2, "params": )" +
         sceneParams + R"(, "layers": [
      [{"frames": 2, "instance": "box", "class": "Box"}],
      [{"frames": 2, "instance": "lock", "class": "Lock", "params": {"flag": "aflag"}}]
    ]},
    "Box": {"code": "DropTarget", "frames": 3, "labels": {"done": 3}, "params": )" +
         boxParams + R"(, "layers": [[{"frames": 2, "instance": "hMc", "class": "Hit"}]]},
    "Hit": {"layers": [[{"rect": [10, 10]}]]},
    "Lock": {"code": "TapFlagClip", "frames": 2}
    )" + extraClips +
         R"(}, "tables": )" + tables + "}";
}

// Starts with a comma because it is pasted after the last clip of stage(). An item class without a
// row is refused by itself, so rows aimed at another fault also pass an "items" table with "amc".
const std::string kItem = R"(, "amc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96]}]]})";
// Left open after "params": the text appended to it gives the params object and one more brace. In
// {"kind": 22}} the first closing brace ends the params and the second ends Fail.
const std::string kFail = R"(, "Fail": {"code": "FailureClip", "frames": 30, "params": )";

// One content file that must not load. The message is searched for as a substring, so a row may
// leave out its beginning or end, but the part quoted must match exactly.
struct Refused {
  const char* what;
  std::string clips;
  const char* message;  // a part of the message
};

// Positions in the messages count from 0 and follow the nesting: frame 9, in the "do" of the first
// step of goal box, is params.goals.box[0].do[0].frame, and the second pick is params.picks[1].
// The table is built at start-up from kItem and kFail, which must stay above it, because objects
// in one source file are initialised in the order they are written.
const Refused kRefused[] = {
    {"a frame given as a word that is no label",
     stage(R"({"goals": {"box": [{"goto": "box", "frame": "three"}]}})"),
     "clips/c.json: clip Root: params.goals.box[0].frame: clip Box (box) has no label \"three\""},
    {"a frame number out of range",
     stage(R"({"goals": {"box": [{"if": "aflag", "do": [{"goto": "box", "frame": 9}]}]}})"),
     "clip Root: params.goals.box[0].do[0].frame: frame 9 is outside 1..3 of clip Box (box)"},
    {"a step's own frame label out of range",
     stage("{}", R"({"at": {"win": [{"call": "Reset"}]}})"),
     "clip Box: params.at.win: clip Box has no label \"win\""},
    {"an unknown step", stage(R"({"goals": {"box": [{"jump": "box"}]}})"),
     "clip Root: params.goals.box[0]: unknown step \"jump\""},
    {"an \"x\" step without its position", stage(R"({"goals": {"box": [{"x": "scene"}]}})"),
     "clip Root: params.goals.box[0]: an \"x\" step needs \"to\", the position"},
    {"an \"x\" step whose position is a word",
     stage(R"({"goals": {"box": [{"x": "box", "to": "left"}]}})"),
     "params.goals.box[0].to: expected a position in stage units, not a text"},
    {"an \"x\" step on a clip the scene does not hold",
     stage(R"({"goals": {"box": [{"x": "door", "to": 0}]}})"),
     "params.goals.box[0].x: no child \"door\" in clip Root"},
    {"an unknown field of a step",
     stage(R"({"goals": {"box": [{"goto": "box", "frame": 2, "stop": true}]}})"),
     "clip Root: params.goals.box[0].stop: unknown field of a \"goto\" step"},
    {"an unknown param of a role", stage("{}", R"({"at": {}, "state": 2})"),
     "clip Box: params.state: unknown field"},
    {"a whole number given as a word", stage("{}", "{}", kFail + R"({"kind": "three"}})"),
     "clip Fail: params.kind: expected a whole number, not a text"},
    {"a failure kind out of range", stage("{}", "{}", kFail + R"({"kind": 22}})"),
     "clip Fail: params.kind: 22 is outside 1..21"},
    {"true or false given as a word",
     stage("{}", "{}", R"(, "Gate": {"code": "GateClip", "frames": 5, "params": {"pan": "yes"}})"),
     "clip Gate: params.pan: expected true or false, not a text"},
    {"a wrong type in a span's params names the span",
     stage("{}", "{}",
           R"(, "Host": {"code": "DropTarget", "frames": 2,
                "layers": [[{"frames": 2, "instance": "f", "class": "Fail", "params": {"kind": "x"}}]]})" +
               kFail + R"({"kind": 1}})"),
     "clip Host: span f: params.kind: expected a whole number"},
    {"a touch kept armed given as a word",
     stage(R"({"start": [{"arm": "box", "keep": "yes", "do": []}]})"),
     "clip Root: params.start[0].keep: expected true or false, not a text"},
    {"a child that the scene does not hold", stage(R"({"goals": {"door": []}})"),
     "clip Root: params.goals.door: no child \"door\" in clip Root"},
    {"a sound that is not listed", stage(R"({"goals": {"box": [{"sound": "nopeSE"}]}})"),
     "params.goals.box[0].sound: unknown sound \"nopeSE\""},
    {"an operation the scene does not have", stage(R"({"goals": {"box": [{"call": "itm"}]}})"),
     "params.goals.box[0].call: the scene Root has no operation \"itm\""},
    {"an integer condition on a flag",
     stage(R"({"goals": {"box": [{"if": {"field": "iti", "eq": 0}}]}})"),
     "params.goals.box[0].if.field: \"iti\" is a flag of the scene Root, not an integer field"},
    {"a list condition with a word for a number",
     stage(R"({"fields": {"kl": []}, "goals": {"box": [{"if": {"list": "kl", "is": [1, "b"]}}]}})"),
     "params.goals.box[0].if.is[1]: expected a whole number, not a text"},
    {"a condition word that does not exist",
     stage(R"({"goals": {"box": [{"if": {"flag": "aflag"}}]}})"),
     "params.goals.box[0].if: unknown condition \"flag\""},
    {"a controller variant that does not exist",
     stage("{}", "{}", R"(, "Ctl": {"code": "StageController", "frames": 2,
                           "params": {"variant": "tutorail"}})"),
     "clip Ctl: params.variant: \"tutorail\" is not one of plain, tutorial"},
    {"an item class without its row", stage("{}", "{}", kItem),
     "clips/c.json: clip amc: an item class needs its row in the item table"},
    {"a row without its item class",
     stage("{}", "{}", "", R"({"items": {"amc": {"picture": 1, "inert": true}}})"),
     "clips/c.json: tables.items.amc: no item class \"amc\" for this row"},
    {"a row whose effect names a frame out of range",
     stage("{}", "{}", kItem,
           R"({"items": {"amc": {"picture": 1, "targets": [
               {"test": "box.hMc", "do": [{"goto": "box", "frame": 4}]}]}}})"),
     "tables.items.amc.targets[0].do[0].frame: frame 4 is outside 1..3 of clip Box (box)"},
    {"a row with an unknown field",
     stage("{}", "{}", kItem, R"({"items": {"amc": {"picture": 1, "inert": true, "kep": true}}})"),
     "tables.items.amc.kep: unknown field"},
    {"a row whose item picture is a word",
     stage("{}", "{}", kItem, R"({"items": {"amc": {"picture": "one", "inert": true}}})"),
     "tables.items.amc.picture: expected a whole number, not a text"},
    {"a pick without its condition",
     stage("{}", "{}", kItem + R"(, "Pk": {"code": "Pickup", "params": {"item": "amc", "picture": 1,
                                "picks": [{"when": "!aflag"}, {"do": []}]}})",
           R"({"items": {"amc": {"picture": 1, "inert": true}}})"),
     "clip Pk: params.picks[1]: needed: \"when\", the condition of this pick"},
    {"picks on a part of a set",
     stage("{}", "{}",
           kItem + R"(, "Pk": {"code": "PartPickup", "params": {"item": "amc", "picture": 1,
                                "partFlag": "itemA", "mergeWhen": "itemB",
                                "picks": [{"when": "!aflag"}]}})",
           R"({"items": {"amc": {"picture": 1, "inert": true}}})"),
     "clip Pk: params.picks: a part is given once: no picks"},
};

// Loads one clip file with the game's behaviours (two sounds listed); false and the message
// when loading refuses it.
bool loads(const std::string& clips, std::string& err) {
  // Built on the first call and shared by the later ones. The lambda fills a local factory, which
  // registerGame has to change, so that f itself can be const.
  static const ClipFactory f = [] {
    ClipFactory g;
    registerGame(g);
    return g;
  }();
  // Counts the calls. Together with the process number it gives each load its own folder, ending
  // in -1 for the first call, so test programs running side by side do not mix their files.
  static int n = 0;
  fs::path dir = fs::temp_directory_path() /
                 ("pelmora-checks-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
  // Has to come before the writes: an ofstream makes no folders, and without them it would fail
  // silently, leaving nothing of the row's text to load.
  fs::create_directories(dir / "clips");
  // Each stream here is a temporary, destroyed at the end of its statement. That flushes and
  // closes the file, so the text is complete before loadContent reads it.
  std::ofstream(dir / "clips" / "c.json") << clips;
  std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
  // Only these two names are listed, which is why "nopeSE" counts as unknown. A row that uses
  // another sound needs it added here, or it is refused for the sound.
  std::ofstream(dir / "sounds.json") << R"({"subeSE": "s.wav", "dosaSE": "s.wav"})";
  std::ofstream(dir / "s.wav") << "x";
  std::ofstream(dir / "bgm.mp3") << "x";
  // Only success or refusal is kept. The loaded Content is a temporary that is gone before its
  // folder is removed; the reason for a refusal stays with the caller in err.
  const bool ok = loadContent(dir.string(), f, nullptr, err).has_value();
  fs::remove_all(dir);
  return ok;
}

// A refusal alone proves little, since a slip in the JSON would be refused too; the search for the
// message ties it to the row's own fault. EXPECT lets the loop go on, so one run reports every row
// that fails.
TEST(ContentChecks, EachRefusalNamesFileClipAndField) {
  for (const Refused& b : kRefused) {
    // Fresh for each row, so that a message left by the row before cannot satisfy the search.
    std::string err;
    EXPECT_FALSE(loads(b.clips, err)) << b.what;
    EXPECT_NE(err.find(b.message), std::string::npos) << b.what << ":\n  " << err;
  }
}

// The failure kind table: each FailureClip lasts as long as its kind's member, plays the same
// sounds on the same frames and takes the member's steps; kind 10 has three members and a clip
// that matches any one passes; other steps (looks) are the stage's own.
const std::string kKinds = R"({"failureKinds": {
  "3": {"members": [{"stage": 3, "last": 40, "sounds": {"11": "subeSE"}}]},
  "10": {"members": [{"stage": 12, "last": 30}, {"stage": 12, "last": 30, "sounds": {"1": "dosaSE"}},
                     {"stage": 20, "last": 30}]},
  "12": {"members": [{"stage": 16, "last": 58, "steps": {"18": [{"goto": "box", "frame": 2}]}}]}
}})";

// The frames argument is the clip's real length, which is held against the member's "last"; a
// "last" in params is compared too, as the row with 38 on a 40-frame clip shows. The label "bang"
// stands on frame 11, where kind 3's sound belongs, so a row can give that frame by name. Rows
// about faults in the table itself replace kKinds.
std::string failure(int frames, const std::string& params, const std::string& tables = kKinds) {
  // The brace that closes Fail is added here, so params is the object alone, unlike the text that
  // follows kFail.
  return stage("{}", "{}",
               R"(, "Fail": {"code": "FailureClip", "frames": )" + std::to_string(frames) +
                   R"(, "labels": {"bang": 11}, "params": )" + params + "}",
               tables);
}

// Like Refused, but with room for files that must load: those rows catch a check that refuses too
// much, which refusals alone would not show.
struct Checked {
  const char* what;
  std::string clips;
  const char* message;  // nullptr: loads
};

// Read the rows against kKinds. Kind 10 with dosaSE on frame 1 fits the second member and loads;
// on frame 5 it fits none of the three. In the span row, Fail suits its own kind 10 at 30 frames,
// but the span sets kind 3, which asks for 40, so the span is refused. A missing step is quoted
// with its keys in alphabetical order, frame before goto, though kKinds writes goto first.
const Checked kChecked[] = {
    {"kind 3 as its member", failure(40, R"({"kind": 3, "at": {"11": [{"sound": "subeSE"}]}})"),
     nullptr},
    {"a sound on a labelled frame, inside a branch",
     failure(40, R"({"kind": 3, "at": {"bang": [{"if": "aflag", "do": [], "else": [
                       {"sound": "subeSE"}]}]}})"),
     nullptr},
    {"kind 10, the member without a sound", failure(30, R"({"kind": 10})"), nullptr},
    {"kind 10, the member with dosaSE",
     failure(30, R"({"kind": 10, "at": {"1": [{"sound": "dosaSE"}]}})"), nullptr},
    {"kind 12 with its step and a look of the stage's own",
     failure(58, R"({"kind": 12, "at": {"1": [{"hide": "lock"}],
                      "18": [{"show": "lock"}, {"goto": "box", "frame": 2}]}})"),
     nullptr},
    {"a length that differs", failure(30, R"({"kind": 3, "at": {"11": [{"sound": "subeSE"}]}})"),
     "clips/c.json: clip Fail: frames: a failure of kind 3 lasts 40 frames, as kind 3's member "
     "(stage 3); this FailureClip's last frame is 30"},
    {"a last frame that differs",
     failure(40, R"({"kind": 3, "last": 38, "at": {"11": [{"sound": "subeSE"}]}})"),
     "clips/c.json: clip Fail: params.last: a failure of kind 3 lasts 40 frames"},
    {"the member's sound missing", failure(40, R"({"kind": 3})"),
     "clips/c.json: clip Fail: params.at.11: kind 3's member (stage 3) plays subeSE on frame 11; "
     "this FailureClip does not"},
    {"the member's sound on another frame",
     failure(40, R"({"kind": 3, "at": {"12": [{"sound": "subeSE"}]}})"),
     "clip Fail: params.at.11: kind 3's member (stage 3) plays subeSE on frame 11"},
    {"a sound the member does not play",
     failure(40, R"({"kind": 3, "at": {"1": [{"sound": "dosaSE"}], "11": [{"sound": "subeSE"}]}})"),
     "clip Fail: params.at.1: this FailureClip plays dosaSE on frame 1; kind 3's member (stage 3) "
     "plays subeSE on frame 11"},
    {"the member's step missing",
     failure(58, R"({"kind": 12, "at": {"18": [{"goto": "box", "frame": 3}]}})"),
     "clip Fail: params.at.18: kind 12's member (stage 16) takes the step "
     "{\"frame\":2,\"goto\":\"box\"} on frame 18; this FailureClip lacks it"},
    {"no member of kind 10", failure(30, R"({"kind": 10, "at": {"5": [{"sound": "dosaSE"}]}})"),
     "clip Fail: params.at.5: this FailureClip plays dosaSE on frame 5; kind 10's member (stage "
     "12) "
     "plays no sound; it matches none of kind 10's 3 members"},
    {"a kind without its row", failure(30, R"({"kind": 5})"),
     "clip Fail: params.kind: failure kind 5 has no row in the failure kind table"},
    {"a kind given by the span",
     stage("{}", "{}",
           R"(, "Host": {"code": "DropTarget", "frames": 2,
                "layers": [[{"frames": 2, "instance": "f", "class": "Fail", "params": {"kind": 3}}]]},
              "Fail": {"code": "FailureClip", "frames": 30, "params": {"kind": 10}})",
           kKinds),
     "clips/c.json: clip Host: span f: frames: a failure of kind 3 lasts 40 frames"},
    {"a member with an unknown field",
     failure(30, R"({"kind": 10})",
             R"({"failureKinds": {"10": {"members": [{"stage": 12, "last": 30, "sound": {}}]}}})"),
     "clips/c.json: tables.failureKinds.10.members[0].sound: unknown field of a member"},
    {"a member's sound on a frame after its last",
     failure(30, R"({"kind": 10})",
             R"({"failureKinds": {"10": {"members": [{"stage": 12, "last": 30,
                 "sounds": {"31": "dosaSE"}}]}}})"),
     "tables.failureKinds.10.members[0].sounds.31: expected a frame from 1 to 30"},
    {"a member's step on a clip that its stage's scene does not hold",
     stage("{}", "{}", R"(, "Stage16Scene": {"code": "StageScene", "frames": 2})",
           R"({"failureKinds": {"12": {"members": [{"stage": 16, "last": 58,
               "steps": {"18": [{"goto": "jjmc", "frame": 2}]}}]}}})"),
     "clips/c.json: tables.failureKinds.12.members[0].steps.18[0].goto: no child \"jjmc\" in "
     "clip Stage16Scene"},
    {"a row that is no kind",
     failure(30, R"({"kind": 10})",
             R"({"failureKinds": {"22": {"members": [{"stage": 12, "last": 30}]}}})"),
     "clips/c.json: tables.failureKinds.22: expected a failure kind from 1 to 21"},
};

// Covers both the clip held against its kind's row and faults in the table, such as a sound on
// frame 31 of a 30-frame member or a row for kind 22.
TEST(ContentChecks, FailureClipsFollowTheirKindsMember) {
  for (const Checked& c : kChecked) {
    std::string err;
    const bool loaded = loads(c.clips, err);
    // A null message asks for a load; err is printed on failure because it then holds the reason
    // for the unexpected refusal.
    if (!c.message) {
      EXPECT_TRUE(loaded) << c.what << ":\n  " << err;
    } else {
      EXPECT_FALSE(loaded) << c.what;
      EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ":\n  " << err;
    }
  }
}

}  // namespace
}  // namespace pel
