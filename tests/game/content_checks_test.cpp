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
  // Splices the case's JSON into a fixed frame. The scene holds only box and lock, so a step that
  // names "door" has no child to find; Box has frames 1 to 3, so 4 and 9 are out of range, and
  // "done" is its one label. The hMc inside Box is what an item target can name as "box.hMc".
  // extraClips lands inside the clips object right after Lock, so it must bring its own leading
  // comma.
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

// A complete item class. Without a table row it is refused for the missing row; a row for "amc"
// without this clip is refused for the missing class. Cases about the row's own fields therefore
// need both.
const std::string kItem = R"(, "amc": {"code": "DraggableItem", "layers": [[{"rect": [96, 96]}]]})";
// Left open after "params": the case appends the params object and one more brace that closes the
// clip, as in {"kind": 22}}.
const std::string kFail = R"(, "Fail": {"code": "FailureClip", "frames": 30, "params": )";

// One broken content and the refusal it must bring.
struct Refused {
  // Printed when the case fails, to tell which row of the table it was.
  const char* what;
  // The whole text of clips/c.json, tables included.
  std::string clips;
  // Matched as a substring, so a case checks just as much of the path as it spells out: those that
  // begin at "params" do not check the clip name.
  const char* message;  // a part of the message
};

// Built from kItem and kFail when the program starts, so it must stay below them: objects in one
// source file are initialised in the order they are defined. The expected paths count from 0. In
// the pick case, picks[0] has its "when" and picks[1] has only "do", so the message names
// picks[1]; in the list case "is" holds 1 and "b", and the word is reported at is[1]. A step
// nested under "if" adds its own part to the path, as in goals.box[0].do[0].frame.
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

// Writes each case out as a small content folder, loads it the way the game does and expects both
// a refusal and its message.
TEST(ContentChecks, EachRefusalNamesFileClipAndField) {
  // Registered once and shared by all cases, as the classes stay the same and only the content
  // changes.
  ClipFactory f;
  registerGame(f);
  // Numbers the folders, so no case finds files of an earlier one; the process id in the name
  // keeps test runs at the same time apart.
  static int n = 0;
  for (const Refused& b : kRefused) {
    fs::path dir = fs::temp_directory_path() /
                   ("pelmora-checks-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    // Creates the content folder and its clips folder in one call.
    fs::create_directories(dir / "clips");
    // The file name is part of what some messages must contain, so it has to stay c.json. The
    // stream is a temporary, closed at the end of the statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "clips" / "c.json") << b.clips;
    std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
    // No sound is listed, which is what makes "nopeSE" unknown in the sound case.
    std::ofstream(dir / "sounds.json") << "{}";
    std::ofstream(dir / "bgm.mp3") << "x";
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search below.
    std::string err;
    // EXPECT, not ASSERT: after a failure the loop still checks the message, removes the folder
    // and goes on to the remaining cases.
    EXPECT_FALSE(loadContent(dir.string(), f, nullptr, err)) << b.what;
    // A refusal alone is not enough, since content broken in some other way would be refused too.
    // On a mismatch the full message is printed beside the case's name.
    EXPECT_NE(err.find(b.message), std::string::npos) << b.what << ":\n  " << err;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace pel
