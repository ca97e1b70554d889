// The SDL canvas drawing into an offscreen target: shapes, pictures and texts where they
// belong, textures made once, screenshots, and the text measurer the content loader uses.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ClipFactory.h"
#include "runtime/Content.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "sdl/SoftwareTarget.h"
#include "sdl/TtfMeasurer.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

// One pixel split into channels of 0 to 255; they are signed so that isColor can subtract them
// without wrapping round.
struct Argb {
  int a, r, g, b;
};

std::string gameFont() {
  return findFont("BIZUDGothic-Regular.ttf");
}

Graphic rect(double w, double h, std::string fill) {
  Graphic g;
  g.kind = Graphic::Kind::Rect;
  g.w = w;
  g.h = h;
  g.fill = std::move(fill);
  return g;
}

class CanvasTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body but TearDown still runs, so TearDown has to cope with
  // a canvas and target that were not made yet.
  void SetUp() override {
    font = gameFont();
    ASSERT_FALSE(font.empty()) << "the game font BIZUDGothic-Regular.ttf is not installed";
    // The process id and the fixture's address keep the folders of tests running side by side
    // apart.
    dir = fs::temp_directory_path() / ("pelmora-canvas-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the canvas can read it.
    std::ofstream(dir / "square.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
           "<rect width=\"40\" height=\"40\" fill=\"#0000ff\"/></svg>";
    target = SoftwareTarget::make(200, 200);
    ASSERT_TRUE(target) << SDL_GetError();
    canvas = std::make_unique<SdlCanvas>(target->renderer, dir.string(), font);
    ASSERT_TRUE(canvas->fonts().ok()) << canvas->fonts().error();
  }
  void TearDown() override {
    // The canvas draws through the target's renderer and keeps textures made with it, so it must
    // go before the target.
    canvas.reset();
    target.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The default is transparent black, so an alpha of 0 later means that nothing was drawn on a
  // pixel. Tests that check blending clear to opaque white instead.
  void clear(std::uint8_t grey = 0, std::uint8_t alpha = 0) {
    SDL_SetRenderDrawColor(target->renderer, grey, grey, grey, alpha);
    SDL_RenderClear(target->renderer);
  }
  Argb at(int x, int y) {
    // SDL may hold drawing commands back in a batch; without the flush the surface could still
    // show the state before the last draws.
    SDL_RenderFlush(target->renderer);
    // The pitch counts bytes and may exceed 4 × width, so the row is found with a byte pointer and
    // the column with a 32-bit one.
    auto* row =
        static_cast<const std::uint8_t*>(target->surface->pixels) + y * target->surface->pitch;
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
  }
  // The pixel must be nearly opaque and each channel less than 16 off, which leaves room for
  // rounding in blends: a wanted 127 accepts 112 to 142.
  bool isColor(int x, int y, int r, int g, int b) {
    Argb p = at(x, y);
    return p.a > 240 && std::abs(p.r - r) < 16 && std::abs(p.g - g) < 16 && std::abs(p.b - b) < 16;
  }
  // Opaque dark pixels (ink) in [x0, x1) × [y0, y1).
  int ink(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Neither background that clear() gives counts as ink: transparent black fails on alpha,
        // opaque white on its channels.
        Argb p = at(x, y);
        n += p.a > 128 && p.r < 100 && p.g < 100 && p.b < 100;
      }
    return n;
  }
  // The box is measured with the canvas's own fonts, so it fits the lines the canvas will lay out.
  // A wrap of 0 breaks at newlines alone.
  Graphic text(std::string s, double size, double wrap = 0) {
    Graphic g;
    g.kind = Graphic::Kind::Text;
    g.text = std::move(s);
    g.size = size;
    canvas->fonts().measure(g.text, g.size, false, wrap, g.w, g.h);
    return g;
  }

  std::string font;
  fs::path dir;
  std::unique_ptr<SoftwareTarget> target;
  std::unique_ptr<SdlCanvas> canvas;
};

// Colours are packed as 0xRRGGBBAA, and six digits get the alpha ff. The fallback 0xdeadbeef
// equals no colour spelled in the table, so a result of that value means the text was refused:
// wrong digit count, no #, or a digit that is not hexadecimal.
TEST(ParseColor, ReadsSixAndEightDigitsAndFallsBackOnAnythingElse) {
  struct Case {
    const char* text;
    Rgba want;
  } cases[] = {
      {"#ff0000", 0xff0000ff},  {"#11223344", 0x11223344}, {"#A0b0C0", 0xa0b0c0ff},
      {"", 0xdeadbeef},         {"red", 0xdeadbeef},       {"#12345", 0xdeadbeef},
      {"#1234567", 0xdeadbeef}, {"#gg0000", 0xdeadbeef},   {"ff0000", 0xdeadbeef},
  };
  for (const Case& c : cases) EXPECT_EQ(parseColor(c.text, 0xdeadbeef), c.want) << c.text;
}

TEST_F(CanvasTest, DrawsRectRotatedPictureAndJapaneseTextWhereTheyBelong) {
  Graphic red = rect(60, 40, "#ff0000");
  Graphic square;
  square.kind = Graphic::Kind::Picture;
  square.file = "square.svg";
  square.w = square.h = 40;
  Graphic hello = text("こんにちは", 24);
  ASSERT_GT(hello.w, 100);

  auto frame = [&] {
    clear();
    canvas->drawGraphic(red, Affine::of(10, 10, 1, 1, 0), 1);
    // Turned 45° about its centre at (140, 60): a diamond reaching 28 px along each axis.
    canvas->drawGraphic(square, Affine::of(140, 60, 1, 1, 45) * Affine::of(-20, -20, 1, 1, 0), 1);
    canvas->drawGraphic(hello, Affine::of(10, 130, 1, 1, 0), 1);
  };
  frame();

  EXPECT_TRUE(isColor(40, 30, 255, 0, 0));
  EXPECT_TRUE(isColor(11, 11, 255, 0, 0));
  EXPECT_EQ(at(75, 30).a, 0);  // right of the rect
  EXPECT_EQ(at(40, 55).a, 0);  // below it
  EXPECT_TRUE(isColor(140, 60, 0, 0, 255));
  // Half the diagonal of a 40 px square is 20 × √2, about 28, so a point 24 px from the centre
  // along an axis is inside the turned square but outside the unturned one, which ends at 20.
  EXPECT_TRUE(isColor(164, 60, 0, 0, 255));  // a diamond tip, outside the unturned square
  EXPECT_TRUE(isColor(140, 84, 0, 0, 255));
  // This point is 17 px from the centre on both axes: inside the unturned square, but 17 + 17 = 34
  // exceeds the diamond's reach of 28.
  EXPECT_EQ(at(123, 43).a, 0);  // a corner of the unturned square
  EXPECT_EQ(at(157, 77).a, 0);
  EXPECT_GT(ink(10, 130, 10 + int(hello.w), 130 + int(hello.h)), 200);
  // The strips above, right of and below the text must hold no ink; counts cannot be negative, so
  // a sum of 0 proves each one empty.
  EXPECT_EQ(ink(0, 100, 200, 128) + ink(140, 128, 200, 200) + ink(0, 160, 200, 200), 0);

  // The plain opaque rect is filled directly; the picture and the text are textures.
  std::size_t made = canvas->textureCount();
  EXPECT_EQ(made, 2u);
  frame();
  EXPECT_EQ(canvas->textureCount(), made);
  EXPECT_TRUE(isColor(140, 60, 0, 0, 255));
}

TEST_F(CanvasTest, ShapesHaveFillStrokeCornersAndEllipses) {
  Graphic framed = rect(80, 80, "#ffffff");
  framed.stroke = "#00ff00";
  framed.line = 6;
  framed.radius = 20;
  Graphic oval = rect(80, 40, "#0000ff80");
  oval.kind = Graphic::Kind::Ellipse;
  Graphic hitArea = rect(80, 80, "#00000000");
  clear(255, 255);  // white
  canvas->drawGraphic(framed, Affine::of(10, 10, 1, 1, 0), 1);
  canvas->drawGraphic(oval, Affine::of(110, 10, 1, 1, 0), 1);
  canvas->drawGraphic(hitArea, Affine::of(10, 110, 1, 1, 0), 1);

  EXPECT_TRUE(isColor(50, 50, 255, 255, 255));  // fill
  // The box starts at y = 10 and the line is 6 thick, so it covers 10 to 16. A line centred on the
  // edge would cover 7 to 13 and fail the check at y = 8 below.
  EXPECT_TRUE(isColor(50, 12, 0, 255, 0));      // the line, inside the box
  EXPECT_TRUE(isColor(87, 50, 0, 255, 0));
  EXPECT_TRUE(isColor(50, 8, 255, 255, 255));    // nothing outside the box
  // The corner's arc is centred at (30, 30) with radius 20, and (12, 12) is about 25 away from
  // there, so the background shows instead of the line.
  EXPECT_TRUE(isColor(12, 12, 255, 255, 255));   // the rounded corner is cut off
  // An alpha of 0x80 is about half, so blue over white leaves 127 in red and green.
  EXPECT_TRUE(isColor(150, 30, 127, 127, 255));  // the fill's own alpha, over white
  EXPECT_TRUE(isColor(112, 12, 255, 255, 255));  // outside the ellipse, inside its box
  for (int y = 110; y < 190; y += 10)
    for (int x = 10; x < 90; x += 10) ASSERT_TRUE(isColor(x, y, 255, 255, 255));
  EXPECT_EQ(canvas->textureCount(), 2u);  // an invisible hit area makes no texture
}

TEST_F(CanvasTest, AlphaScalesAndRotationAreApplied) {
  Graphic red = rect(20, 10, "#ff0000");
  clear(255, 255);  // white
  canvas->drawGraphic(red, Affine::of(10, 10, 1, 1, 0), 0.5);
  // Twice as wide and three times as tall, then turned 90°: 30 wide, 40 tall to the left.
  canvas->drawGraphic(red, Affine::of(150, 100, 2, 3, 90), 1);
  EXPECT_TRUE(isColor(20, 15, 255, 127, 127));  // half red over white
  // The quarter turn sends the rect's width down and its height to the left: 20 × 2 = 40 px from y
  // = 100 to 140, and 10 × 3 = 30 px from x = 150 back to 120. The four points in the loop lie
  // just beyond the left, bottom, right and top sides.
  EXPECT_TRUE(isColor(135, 120, 255, 0, 0));
  EXPECT_TRUE(isColor(122, 137, 255, 0, 0));
  for (auto [x, y] : {std::pair{117, 120}, {135, 143}, {155, 120}, {135, 97}})
    EXPECT_TRUE(isColor(x, y, 255, 255, 255)) << x << "," << y;
}

TEST_F(CanvasTest, ScaleStepsDecideWhenATextureIsMadeAgain) {
  Graphic red = rect(20, 20, "#ff0000");
  red.radius = 2;  // a rounded rect is a texture (a plain one is filled directly)
  auto drawAt = [&](double s) { canvas->drawGraphic(red, Affine::of(0, 0, s, s, 0), 1); };
  drawAt(1.1);
  std::size_t made = canvas->textureCount();
  drawAt(1.2);  // the same step of 1.25
  drawAt(1.1);
  EXPECT_EQ(canvas->textureCount(), made);
  drawAt(2.0);
  EXPECT_EQ(canvas->textureCount(), made + 1);
  drawAt(1.15);  // the first step is still kept
  EXPECT_EQ(canvas->textureCount(), made + 1);

  // The Graphic object stays the same one, so a texture looked up by its address alone would still
  // come out red.
  red.fill = "#00ff00";  // changed in place: made again in its new colour
  clear();
  drawAt(1.15);
  EXPECT_EQ(canvas->textureCount(), made + 2);
  EXPECT_TRUE(isColor(10, 10, 0, 255, 0));

  canvas->setSize(300, 300);  // a new screen size drops every texture
  drawAt(1.15);
  // The count goes up even though the old textures were dropped: textureCount() tells how many
  // were made so far, not how many are held now.
  EXPECT_EQ(canvas->textureCount(), made + 3);
}

TEST_F(CanvasTest, TextsAlignInTheirBoxAndWrapAsMeasured) {
  Graphic right = text("ab", 24);
  // The box is widened far beyond the measured text, from x = 10 to 190, so the alignment shows:
  // the letters must end up in its last 40 px.
  right.w = 180;
  right.align = "right";
  // A width of 50 holds two 24 px characters (48) but not three (72), so five characters become 2
  // + 2 + 1.
  Graphic wrapped = text("こんにちは", 24, 50);  // two characters a line: three lines
  clear();
  canvas->drawGraphic(right, Affine::of(10, 10, 1, 1, 0), 1);
  canvas->drawGraphic(wrapped, Affine::of(10, 50, 1, 1, 0), 1);
  EXPECT_EQ(ink(10, 10, 150, 40), 0);
  EXPECT_GT(ink(150, 10, 190, 40), 30);
  EXPECT_NEAR(wrapped.h, 3 * 24, 6);
  // Each third of the measured height must hold ink, which shows that the drawn lines break and
  // sit where the measuring said.
  for (int line = 0; line < 3; ++line)
    EXPECT_GT(ink(10, 50 + line * int(wrapped.h / 3), 62, 50 + (line + 1) * int(wrapped.h / 3)), 30)
        << "line " << line;
  EXPECT_EQ(ink(64, 50, 200, 130), 0);
}

TEST_F(CanvasTest, OverlaysDrawInScreenPixelsAndKeepTheirTexts) {
  clear(255, 255);  // white
  canvas->fillRect(Rect::of(0, 0, 50, 20), 0x00ff0080);
  // x is the middle of the text here and y its top. The second pass has to reuse the first one's
  // texture, and fillRect makes none, hence the count of 1.
  for (int i = 0; i < 2; ++i) canvas->drawText("12:34\n5", 100, 100, 20, 0x000000ff, true);
  EXPECT_TRUE(isColor(25, 10, 127, 255, 127));  // half green over white
  EXPECT_TRUE(isColor(55, 10, 255, 255, 255));
  EXPECT_EQ(canvas->textureCount(), 1u);
  EXPECT_GT(ink(70, 100, 130, 120), 20);
  EXPECT_GT(ink(90, 120, 110, 145), 5);  // the second line, centred under the first
  EXPECT_EQ(ink(0, 100, 70, 200) + ink(130, 100, 200, 200), 0);
  canvas->drawText("12:35", 100, 100, 20, 0x000000ff, true);
  EXPECT_EQ(canvas->textureCount(), 2u);
}

TEST_F(CanvasTest, SavesWhatItDrewAsPngAndSaysWhyWhenItCannot) {
  Graphic red = rect(60, 40, "#ff0000");
  clear();
  canvas->drawGraphic(red, Affine::of(10, 10, 1, 1, 0), 1);
  std::string file = (dir / "shot.png").string();
  ASSERT_TRUE(canvas->savePng(file)) << canvas->lastError();
  SDL_Surface* back = IMG_Load(file.c_str());
  ASSERT_NE(back, nullptr) << IMG_GetError();
  // The loader picks the surface format from the file, so the picture is converted before its
  // pixels are read as 32-bit ARGB.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, 200);
  EXPECT_EQ(argb->h, 200);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                  y * argb->pitch)[x];
  };
  // Exact values are fair here: the rect is opaque and filled directly, and PNG loses nothing. The
  // alpha of an untouched pixel must survive as well.
  EXPECT_EQ(pixel(40, 30), 0xffff0000u);
  EXPECT_EQ(pixel(100, 100) >> 24, 0u);
  SDL_FreeSurface(argb);
  SDL_FreeSurface(back);

  // The folder is not created, so the write fails; the error must name the full path.
  std::string bad = (dir / "no-such-folder" / "shot.png").string();
  EXPECT_FALSE(canvas->savePng(bad));
  EXPECT_NE(canvas->lastError().find(bad), std::string::npos) << canvas->lastError();
}

TEST_F(CanvasTest, MissingPictureDrawsNothingAndSaysWhich) {
  Graphic lost;
  lost.kind = Graphic::Kind::Picture;
  lost.file = "lost.svg";
  lost.w = lost.h = 40;
  clear();
  canvas->drawGraphic(lost, Affine::of(10, 10, 1, 1, 0), 1);
  // Drawing it again must neither count a texture for the failed picture nor lose the message.
  canvas->drawGraphic(lost, Affine::of(10, 10, 1, 1, 0), 1);
  EXPECT_EQ(at(30, 30).a, 0);
  EXPECT_EQ(canvas->textureCount(), 0u);
  EXPECT_NE(canvas->lastError().find("lost.svg"), std::string::npos) << canvas->lastError();
}

TEST(TtfMeasurer, BoldTextsTakeTheBoldFileAndAreEmboldenedOnlyWithoutOne) {
  std::string font = gameFont(), bold = findFont("BIZUDGothic-Bold.ttf");
  ASSERT_FALSE(font.empty() || bold.empty()) << "the game fonts BIZUDGothic are not installed";
  TtfMeasurer own(font, bold);
  ASSERT_TRUE(own.ok()) << own.error();
  TTF_Font* b = own.font(32, true);
  ASSERT_NE(b, nullptr);
  // The style name comes from the font file itself, so it tells the real bold file from a regular
  // one thickened by SDL_ttf, which shows up in TTF_GetFontStyle instead.
  EXPECT_STREQ(TTF_FontFaceStyleName(b), "Bold");
  EXPECT_STREQ(TTF_FontFaceStyleName(own.font(32, false)), "Regular");

  TtfMeasurer plain(font);
  TTF_Font* faked = plain.font(32, true);
  EXPECT_STREQ(TTF_FontFaceStyleName(faked), "Regular");
  EXPECT_EQ(TTF_GetFontStyle(faked), TTF_STYLE_BOLD);

  // A bold file that cannot be opened makes ok() false, yet font() must still hand out something
  // to draw with.
  TtfMeasurer lost(font, "/nonexistent/bold.ttf");
  EXPECT_FALSE(lost.ok());
  EXPECT_NE(lost.error().find("bold.ttf"), std::string::npos) << lost.error();
  EXPECT_NE(lost.font(32, true), nullptr);  // the regular font, emboldened
}

TEST(TtfMeasurer, MeasuresLinesAndWrapsOnlyAtTheSpacesBetweenWords) {
  std::string font = gameFont();
  ASSERT_FALSE(font.empty()) << "the game font BIZUDGothic-Regular.ttf is not installed";
  TtfMeasurer m(font);
  ASSERT_TRUE(m.ok()) << m.error();
  double w = 0, h = 0, w2 = 0, h2 = 0;
  m.measure("こんにちは", 24, false, 0, w, h);
  EXPECT_NEAR(w, 120, 6);  // five full-width characters
  EXPECT_NEAR(h, 24, 6);
  double line = h;
  m.measure("こんにちは", 48, false, 0, w2, h2);
  EXPECT_NEAR(w2, 2 * w, 2);
  EXPECT_NEAR(h2, 2 * h, 2);
  m.measure("こんにちは\nab", 24, false, 0, w2, h2);
  // The width is that of the widest line, and "ab" is narrower than the five characters above it.
  EXPECT_DOUBLE_EQ(w2, w);
  EXPECT_DOUBLE_EQ(h2, 2 * line);
  m.measure("こんにちは", 24, false, 50, w2, h2);
  // With a wrap width the box takes that width, 50, and not the 48 of its widest line.
  EXPECT_DOUBLE_EQ(w2, 50);
  EXPECT_DOUBLE_EQ(h2, 3 * line);

  // The width of four letters becomes the wrap width of the long-word case below, so that exactly
  // four fit on a line.
  double abcd = 0, hh = 0;
  m.measure("abcd", 24, false, 0, abcd, hh);
  // In the last case 3.1 characters hold three, so the four of いっぱい are split into いっぱ and い, and
  // ある no longer fits after い. Where a line ends at a space, the space belongs to neither line.
  struct Case {
    std::string text;
    double wrap;  // in characters of 24 (full width)
    std::vector<std::string> lines;
    std::string broken;  // the word split across lines, if any
  } cases[] = {
      {"こんにちは", 0, {"こんにちは"}, ""},
      {"おなか いっぱい！", 6.1, {"おなか", "いっぱい！"}, ""},  // not "おなか いっ / ぱい！"
      {"いりぐちの 〈おやすみタイマー〉に さわる",
       12,
       {"いりぐちの", "〈おやすみタイマー〉に", "さわる"},
       ""},
      {"まちがえると…　どうなるかな？", 7.5, {"まちがえると…", "どうなるかな？"}, ""},
      {"one two three", 4, {"one two", "three"}, ""},
      {"one\n\ntwo", 0, {"one", "", "two"}, ""},
      // a word wider than the whole line is split rather than run past its box
      {"abcdefghijklmnop", abcd / 24, {"abcd", "efgh", "ijkl", "mnop"}, "abcdefghijklmnop"},
      {"こんにちは", 2.1, {"こん", "にち", "は"}, "こんにちは"},
      {"あと いっぱい ある", 3.1, {"あと", "いっぱ", "い", "ある"}, "いっぱい"},
  };
  // The vector is reused for every case, so layout must replace its contents; lines left from an
  // earlier case would show up in got.
  std::vector<TtfMeasurer::Line> lines;
  for (const Case& c : cases) {
    m.layout(c.text, 24, false, c.wrap * 24, lines);
    std::vector<std::string> got;
    // begin and length are byte positions in the UTF-8 text, not character counts.
    for (const auto& l : lines) got.push_back(c.text.substr(l.begin, l.length));
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(m.brokenWord(c.text, 24, false, c.wrap * 24), c.broken) << c.text;
  }
}

// Content measured with the game's font refuses a text that would break inside a word, naming
// the file, the clip and the word; the same text with room for its words loads.
TEST(TtfMeasurer, ContentRefusesATextThatWouldBreakInsideAWord) {
  std::string font = gameFont();
  ASSERT_FALSE(font.empty()) << "the game font BIZUDGothic-Regular.ttf is not installed";
  TtfMeasurer m(font);
  fs::path dir = fs::temp_directory_path() / ("pelmora-words-" + std::to_string(::getpid()));
  fs::create_directories(dir / "clips");
  std::ofstream(dir / "style.json") << R"({"font": "BIZUDGothic-Regular.ttf"})";
  // One byte is enough to stand for the music: the load at width 200 succeeds with it.
  std::ofstream(dir / "bgm.mp3") << "x";
  ClipFactory factory;
  // At size 30 the five characters of いっぱい！ take about 150, too wide for 120 but not for 200. The
  // whole text is wider than 200, so it still wraps there, at its space.
  for (int width : {120, 200}) {
    // Opening the file again empties it, so each turn loads its own width alone.
    std::ofstream(dir / "clips" / "lines.json")
        << R"({"clips": {"Root": {"layers": [[{"instance": "say", "class": "Say"}]]},
                 "Say": {"layers": [[{"text": "おなか いっぱい！", "size": 30, "width": )"
        << width << "}]]}}}";
    std::string err;
    bool loaded = loadContent(dir.string(), factory, &m, err).has_value();
    if (width == 120) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(err.find("clips/lines.json: clip Say: layers[0][0].text: \"いっぱい！\" is wider "
                         "than the width 120 at size 30"),
                std::string::npos)
          << err;
    } else {
      EXPECT_TRUE(loaded) << err;
    }
  }
  fs::remove_all(dir);
}

TEST(TtfMeasurer, AnUnreadableFontSaysSoAndStillEstimates) {
  TtfMeasurer m("no-such-font.ttf");
  EXPECT_FALSE(m.ok());
  EXPECT_NE(m.error().find("no-such-font.ttf"), std::string::npos) << m.error();
  double w = 0, h = 0;
  m.measure("abc\ndef", 20, false, 0, w, h);
  EXPECT_GT(w, 0);
  // A height above the size of 20 shows that the newline counts as a second line even in the
  // estimate.
  EXPECT_GT(h, 20);
}

TEST(SoftwareTarget, RejectsABadSize) {
  // A refused size gives null and leaves the reason in SDL's own error text, with the size written
  // as width x height.
  EXPECT_EQ(SoftwareTarget::make(0, 10), nullptr);
  EXPECT_NE(std::string(SDL_GetError()).find("0x10"), std::string::npos);
}

}  // namespace
}  // namespace pel
