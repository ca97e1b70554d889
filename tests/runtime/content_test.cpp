// Broken content stops the start with one message naming file, clip and field.
#include "runtime/Content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/ClipFactory.h"

namespace pel::test {
namespace {

namespace fs = std::filesystem;

// One row of the breakage table. `what` only labels a failure in the test's output, `clips` is the
// entire text written as clips/c.json, and `message` is searched for inside the reported error, so
// a row may leave out the leading file name.
struct Broken {
  const char* what;
  const char* clips;
  const char* message;  // a part of the message
};

// Rows that break another clip also hold an empty Root, since a file without Root is refused by
// itself, as the "no root" row shows. The number rows sit at the edge of a 32-bit int: with k=1,
// `${k+2147483647}` comes to 2147483648, one above the largest; with n=-2, `${n-2147483647}` comes
// to -2147483649, one below the smallest, so member B-2 is the one named, while n=-1 would still
// fit.
const Broken kBroken[] = {
    {"malformed json", R"({"clips": {"Root": {)", "clips/c.json: (syntax)"},
    {"unknown class", R"({"clips": {"Root": {"layers": [[{"instance": "a", "class": "Nope"}]]}}})",
     "clips/c.json: clip Root: span a: class: unknown clip class \"Nope\""},
    {"frame out of range",
     R"({"clips": {"Root": {"frames": 3, "layers": [[{"frames": 4, "rect": [1, 1]}]]}}})",
     "clip Root: layers[0][0].frames: frame 4 is outside 1..3"},
    {"unknown label",
     R"({"clips": {"Root": {"frames": 3, "layers": [[{"frames": "win", "rect": [1, 1]}]]}}})",
     "clip Root: layers[0][0].frames: unknown label \"win\""},
    {"label out of range", R"({"clips": {"Root": {"frames": 3, "labels": {"x": 9}}}})",
     "clip Root: labels.x: frame outside 1..3"},
    {"missing picture", R"({"clips": {"Root": {"layers": [[{"picture": "pictures/none.svg"}]]}}})",
     "clip Root: layers[0][0].picture: missing picture \"pictures/none.svg\""},
    {"unknown behaviour", R"({"clips": {"Root": {"code": "Mystery"}}})",
     "clip Root: code: unknown behaviour class \"Mystery\""},
    {"unknown field", R"({"clips": {"Root": {"layers": [[{"rect": [1, 1], "colour": "#fff"}]]}}})",
     "clip Root: layers[0][0].colour: unknown field"},
    {"keys backwards",
     R"({"clips": {"Root": {"frames": 5, "layers": [[{"rect": [1, 1], "keys": [{"frame": 1}]}]]}}})",
     "keyframes must go forward"},
    {"contains itself", R"({"clips": {"Root": {"layers": [[{"class": "Root"}]]}}})",
     "clip Root: contains itself"},
    {"bad colour", R"({"clips": {"Root": {"layers": [[{"rect": [1, 1], "fill": "red"}]]}}})",
     "clip Root: layers[0][0].fill: expected"},
    {"no root", R"({"clips": {"Other": {}}})", "no clip class \"Root\""},
    {"keyframe at an unknown label",
     R"({"clips": {"Root": {"frames": 3, "labels": {"a": 2},
        "layers": [[{"rect": [1, 1], "keys": [{"frame": "b"}]}]]}}})",
     "clip Root: layers[0][0].keys[0].frame: unknown label \"b\""},
    {"fractional frames", R"({"clips": {"Root": {"frames": 2.5}}})",
     "clips/c.json: clip Root: frames: expected a whole number of frames"},
    {"too many frames", R"({"clips": {"Root": {"frames": 3000000000}}})",
     "clip Root: frames: expected a whole number of frames"},
    {"offset beyond an int",
     R"({"clips": {"Root": {"layers": [[{"foreach": {"var": "k", "from": 1, "to": 2},
        "rect": [1, 1], "x": "${k+99999999999}"}]]}}})",
     "clips/c.json: clip Root: layers[0][0](k=1).x: \"${k+99999999999}\": number out of range"},
    {"sum beyond an int",
     R"({"clips": {"Root": {"layers": [[{"foreach": {"var": "k", "from": 1, "to": 2},
        "text": "No.${k+2147483647}"}]]}}})",
     "clip Root: layers[0][0](k=1).text: \"${k+2147483647}\": number out of range"},
    {"family offset beyond an int",
     R"({"clips": {"Root": {}, "B${n}": {"family": {"var": "n", "from": -2, "to": 1},
        "layers": [[{"text": "${n-2147483647}"}]]}}})",
     "clip B-2: layers[0][0].text: \"${n-2147483647}\": number out of range"},
    {"a table default that is no plain value",
     R"({"clips": {"Root": {}, "S${n}": {"family": {"table": "stages", "key": "n",
        "defaults": {"keep": [true]}}}}})",
     "clips/c.json: clip S${n}: family.defaults.keep: expected a plain value"},
    {"offset on a text",
     R"({"clips": {"Root": {}, "T${t}": {"family": {"each": [{"t": "A"}]},
        "layers": [[{"text": "${t+1}"}]]}}})",
     "clip TA: layers[0][0].text: \"${t+1}\": t is not a whole number"},
};

// Each row gets a fresh content directory in which the style and music files are the same ones
// that load in the tests below, so the clips file is what makes the load fail.
TEST(Content, EachBreakageIsNamedWithFileClipAndField) {
  // The counter gives each row its own directory and the process id keeps parallel runs apart. The
  // deep nesting test has a counter of its own, which may repeat these numbers because its
  // directories have another prefix.
  static int n = 0;
  for (const Broken& b : kBroken) {
    fs::path dir = fs::temp_directory_path() /
                   ("pelmora-content-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(dir / "clips");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before loadContent reads it. A named stream would still be open at that point and might
    // hold unwritten text.
    std::ofstream(dir / "clips" / "c.json") << b.clips;
    std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
    // The tests below that expect a successful load write the same single byte, so the load does
    // not depend on this being playable music.
    std::ofstream(dir / "bgm.mp3") << "x";
    std::string err;
    ClipFactory f;
    // EXPECT rather than ASSERT: a row that fails still reaches the removal of its directory, and
    // the remaining rows are still tried.
    EXPECT_FALSE(loadContent(dir.string(), f, nullptr, err)) << b.what;
    EXPECT_NE(err.find(b.message), std::string::npos) << b.what << ": " << err;
    fs::remove_all(dir);
  }
}

// Nesting past what any definition needs is refused while the file is read, with the file and
// the field, before any step that walks a value (and so the stack) sees it; shallower nesting
// reaches the usual checks.
TEST(Content, NestingTooDeepIsRefusedWithFileAndField) {
  // Builds n arrays inside each other with the innermost one empty: arrays(2) is `[[]]`.
  auto arrays = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  // Builds n objects inside each other under the key "a", around the number 1: objects(2) is
  // `{"a": {"a": 1}}`. The keys make the reported path grow with the depth, which the arrays do
  // not.
  auto objects = [](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += R"({"a": )";
    return s + "1" + std::string(n, '}');
  };
  // `file` is the content file that `text` replaces. The text is a std::string because it is put
  // together at run time from the two builders above.
  struct Case {
    const char* file;
    std::string text;
    const char* message;
  };
  // The expected paths show how a long one is shortened: the first eight names, then an ellipsis,
  // then the last name. `clips.Root.params.p` leaves room for four of the "a" keys, `ClickSE` for
  // seven. The last row stays under the limit: the objects of the file, of clips and of Root are
  // three levels, and 60 arrays make 63 of the allowed 64.
  const Case cases[] = {
      {"clips/c.json", R"({"clips": {"Root": {"frames": )" + arrays(100000) + "}}}",
       "clips/c.json: clips.Root.frames: nested more than 64 levels deep"},
      {"clips/c.json", R"({"clips": {"Root": {"params": {"p": )" + objects(100000) + "}}}}",
       "clips/c.json: clips.Root.params.p.a.a.a.a.….a: nested more than 64 levels deep"},
      {"clips/c.json",
       R"({"clips": {"Root": {"layers": [[{"rect": [1, 1]}], [{"rect": )" + arrays(1000000) +
           "}]]}}}",
       "clips/c.json: clips.Root.layers[1][0].rect: nested more than 64 levels deep"},
      {"clips/c.json", arrays(200000), "clips/c.json: (top): nested more than 64 levels deep"},
      {"sounds.json", R"({"ClickSE": )" + objects(100000) + "}",
       "sounds.json: ClickSE.a.a.a.a.a.a.a.….a: nested more than 64 levels deep"},
      {"style.json", R"({"palette": )" + arrays(100000) + "}",
       "style.json: palette: nested more than 64 levels deep"},
      // Deep, but within reach: the usual check names what is wrong.
      {"clips/c.json", R"({"clips": {"Root": {"frames": )" + arrays(60) + "}}}",
       "clips/c.json: clip Root: frames: expected a whole number of frames"},
  };
  static int n = 0;
  for (const Case& c : cases) {
    fs::path dir = fs::temp_directory_path() /
                   ("pelmora-deep-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::create_directories(dir / "clips");
    // Valid clips and style files come first, and the case's own file is written after them.
    // Opening an ofstream truncates, so the case replaces one of the two or adds sounds.json. In
    // the opposite order the valid text would wipe out the broken one.
    std::ofstream(dir / "clips" / "c.json") << R"({"clips": {"Root": {}}})";
    std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
    std::ofstream(dir / c.file) << c.text;
    std::ofstream(dir / "bgm.mp3") << "x";
    std::string err;
    ClipFactory f;
    EXPECT_FALSE(loadContent(dir.string(), f, nullptr, err)) << c.message;
    // The error is cut to 300 characters in the failure output, so that a message quoting the huge
    // input cannot flood the log.
    EXPECT_NE(err.find(c.message), std::string::npos) << err.substr(0, 300);
    // Asked for in every case, including the one whose style.json is too deep and names no font at
    // all: there the name cannot come from the file, so styleFonts must still answer with this
    // font when the style is refused.
    EXPECT_EQ(styleFonts(dir.string()).regular, "BIZUDGothic-Regular.ttf");
    fs::remove_all(dir);
  }
}

TEST(Content, FamiliesMakeOneClassPerMemberWithTheirTexts) {
  fs::path dir = fs::temp_directory_path() / ("pelmora-family-" + std::to_string(::getpid()));
  fs::create_directories(dir / "clips");
  // Root's `foreach` repeats a single span for k = 1, 2, 3, while the `family` of Btn and Tag
  // repeats a whole clip class. Btn counts through a range; Tag takes its variables from a written
  // list, where `t` goes into the class name and `label` into the text.
  std::ofstream(dir / "clips" / "c.json") << R"({"clips": {
    "Root": {"layers": [[{"frames": 1, "foreach": {"var": "k", "from": 1, "to": 3},
                          "instance": "b${k}", "class": "Btn${k}", "x": "${k-1}"}]]},
    "Btn${n}": {"family": {"var": "n", "from": 1, "to": 3},
                "layers": [[{"text": "${n}", "size": 20}], [{"when": {"n": [2]}, "rect": [5, 5]}]]},
    "Tag${t}": {"family": {"each": [{"t": "A", "label": "あ"}, {"t": "B", "label": "い"}]},
                "layers": [[{"text": "${label}"}]]}
  }})";
  std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
  std::ofstream(dir / "bgm.mp3") << "x";
  std::string err;
  ClipFactory f;
  auto c = loadContent(dir.string(), f, nullptr, err);
  ASSERT_TRUE(c) << err;
  // The definition writes no params, so this 2 is the family variable itself, kept as a number.
  EXPECT_EQ(c->def("Btn2")->params["n"], 2);
  EXPECT_EQ(c->def("Btn2")->spans.size(), 2u);  // the `when` span only in member 2
  EXPECT_EQ(c->def("Btn3")->spans.size(), 1u);
  // A span holds an index into the shared graphics list, not the text itself.
  EXPECT_EQ(c->graphics[c->def("Btn3")->spans[0].graphic].text, "3");
  EXPECT_EQ(c->graphics[c->def("TagB")->spans[0].graphic].text, "い");
  const auto& root = c->def("Root")->spans;
  // ASSERT, because root[2] is read below and would be out of bounds with fewer spans.
  ASSERT_EQ(root.size(), 3u);
  EXPECT_EQ(root[2].instance, "b3");
  EXPECT_EQ(root[2].cls, "Btn3");
  // `${k-1}` with k=3 gives 2, and it arrives as a number that can be used as a coordinate.
  EXPECT_EQ(*root[2].keys[0].x, 2);
  fs::remove_all(dir);
}

// Families over a table: one member per row (its key and plain fields as variables), one per
// number that no row has, and none for the rows that a field leaves out. Rows may sit in any
// file; a key given twice is refused.
TEST(Content, TableFamiliesFollowTheirRowsWhereverTheyAre) {
  fs::path dir = fs::temp_directory_path() / ("pelmora-tables-" + std::to_string(::getpid()));
  fs::create_directories(dir / "clips" / "stages");
  // Rows 1 and 3 make Stage1 and Stage3, and `missing` over 1..4 makes Soon2 and Soon4 from the
  // gaps. The items family here takes its rows from the other file, and `except` drops a row whose
  // `own` field is true.
  std::ofstream(dir / "clips" / "a.json") << R"({"clips": {
    "Root": {},
    "Stage${n}": {"family": {"table": "stages", "key": "n", "defaults": {"keep": false}},
                  "params": {"v": "${variant}", "keep": "${keep}"},
                  "layers": [[{"text": "${title}"}], [{"when": {"variant": ["b"]}, "rect": [5, 5]}]]},
    "Soon${n}": {"family": {"table": "stages", "key": "n", "missing": {"from": 1, "to": 4}}},
    "${k}": {"family": {"table": "items", "key": "k", "except": "own"}}
  }, "tables": {"stages": {"1": {"title": "あ", "variant": "a", "keep": true},
                           "3": {"title": "い", "variant": "b"}}}})";
  // A file with tables and no clips of its own, one directory further down. The row amc also holds
  // an array, which is no plain value and must not stop the load.
  std::ofstream(dir / "clips" / "stages" / "s.json") << R"({"clips": {},
    "tables": {"items": {"amc": {"targets": []}, "bmc": {"own": true}}}})";
  std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
  std::ofstream(dir / "bgm.mp3") << "x";
  std::string err;
  ClipFactory f;
  auto c = loadContent(dir.string(), f, nullptr, err);
  ASSERT_TRUE(c) << err;
  // Only what it writes; a field the row lacks takes the family's default.
  EXPECT_EQ(c->def("Stage3")->params, nlohmann::json({{"v", "b"}, {"keep", false}}));
  // The comparison is by JSON type as well: `${keep}` alone must give the boolean true, not the
  // text "true".
  EXPECT_EQ(c->def("Stage1")->params, nlohmann::json({{"v", "a"}, {"keep", true}}));
  EXPECT_EQ(c->def("Stage3")->spans.size(), 2u);
  EXPECT_EQ(c->def("Stage1")->spans.size(), 1u);
  EXPECT_EQ(c->graphics[c->def("Stage1")->spans[0].graphic].text, "あ");
  EXPECT_TRUE(c->def("Soon2") && c->def("Soon4"));
  EXPECT_FALSE(c->def("Soon1") || c->def("Soon3") || c->def("Stage2"));
  EXPECT_TRUE(c->def("amc"));
  EXPECT_FALSE(c->def("bmc"));
  // A row remembers its file, relative to the content directory; the refusal of a repeated key
  // below names that file too.
  EXPECT_EQ(c->row("items", "amc")->file, "clips/stages/s.json");
  // Added only after the first load has succeeded, so the second load differs from it by this one
  // file and its repeated key amc.
  std::ofstream(dir / "clips" / "stages" / "t.json")
      << R"({"clips": {}, "tables": {"items": {"amc": {}}}})";
  EXPECT_FALSE(loadContent(dir.string(), f, nullptr, err));
  EXPECT_NE(err.find("clips/stages/t.json: tables.items.amc: defined twice (also in "
                     "clips/stages/s.json)"),
            std::string::npos)
      << err;
  fs::remove_all(dir);
}

// A substituted field stays a string unless it is exactly one variable or one "${k+N}"; the
// forms the shipped content uses keep their meaning.
TEST(Content, SubstitutionKeepsTextsAsTexts) {
  fs::path dir = fs::temp_directory_path() / ("pelmora-subst-" + std::to_string(::getpid()));
  fs::create_directories(dir / "clips");
  // Pairs by position with `shown`, always with k=3. Spaces are accepted after the name and around
  // the sign but not before the name, so `${k + 1}` gives 4 and `${ k}` stays as written. Unknown
  // names and malformed forms also stay, without an error. `${k-03}` reads 03 as 3 and gives 0,
  // and `${k}${k-1}` joins to 32 instead of adding up.
  const char* texts[] = {"${k}-${k+1}", "${k}0",      "No.${k}", "${k + 1}", "${k }",
                         "${zz}",       "${k}${k-1}", "$${k}}",  "${k+}",    "${1k}",
                         "${k-03}",     "x${k}y",     "${ k}",   "-${k}"};
  const char* shown[] = {"3-4", "30",    "No.3",  "4", "3",   "${zz}", "32",
                         "$3}", "${k+}", "${1k}", "0", "x3y", "${ k}", "-3"};
  nlohmann::json spans = nlohmann::json::array();
  // The `foreach` runs from 3 to 3, so each text makes exactly one span and root[i] belongs to
  // texts[i].
  for (const char* t : texts)
    spans.push_back(
        {{"foreach", {{"var", "k"}, {"from", 3}, {"to", 3}}}, {"text", t}, {"x", "${k+19}"}});
  // The braces around `spans` add an outer array of one element, which puts all the spans in a
  // single layer.
  nlohmann::json clips = {{"clips", {{"Root", {{"layers", {spans}}}}}}};
  std::ofstream(dir / "clips" / "c.json") << clips.dump();
  std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
  std::ofstream(dir / "bgm.mp3") << "x";
  std::string err;
  ClipFactory f;
  auto c = loadContent(dir.string(), f, nullptr, err);
  ASSERT_TRUE(c) << err;
  const auto& root = c->def("Root")->spans;
  // Must hold before the loop, which uses root's size to index both `texts` and `shown`.
  ASSERT_EQ(root.size(), std::size(texts));
  for (std::size_t i = 0; i < root.size(); ++i) {
    EXPECT_EQ(c->graphics[root[i].graphic].text, shown[i]) << texts[i];
    // 3 + 19 = 22, read as a number from a field that is exactly one `${k+N}`.
    EXPECT_EQ(*root[i].keys[0].x, 22);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pel::test
