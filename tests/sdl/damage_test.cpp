// Painting only what changed: after every frame of a changing scene the picture drawn bit by
// bit equals the same frame drawn whole, pixel for pixel; a still frame paints nothing, and a
// moving graphic repaints its old and new boxes only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sdl/DamageCanvas.h"
#include "sdl/Platform.h"
#include "sdl/SdlCanvas.h"
#include "sdl/SoftwareTarget.h"
#include "sdl/TtfMeasurer.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

constexpr int kW = 240, kH = 320;
constexpr Rgba kBackground = 0x1e1a2aff;

Graphic shape(Graphic::Kind kind, double w, double h, std::string fill, double radius = 0,
              std::string stroke = "", double line = 0) {
  Graphic g;
  g.kind = kind;
  g.w = w;
  g.h = h;
  g.fill = std::move(fill);
  g.radius = radius;
  g.stroke = std::move(stroke);
  g.line = line;
  return g;
}

Graphic picture(const std::string& file, double w, double h) {
  Graphic g;
  g.kind = Graphic::Kind::Picture;
  g.file = file;
  g.w = w;
  g.h = h;
  return g;
}

// One frame of the scene as the runtime would draw it: what moves, turns, fades, grows, comes,
// goes and changes places depends on the frame number; frames 40 to 44 and 60 to 63 are still.
struct Scene {
  std::vector<Graphic> g;
  explicit Scene(TtfMeasurer& fonts) {
    g.push_back(picture("back.svg", 240, 320));                                   // 0 backdrop
    g.push_back(shape(Graphic::Kind::Rect, 200, 40, "#c08040"));                  // 1 floor
    g.push_back(shape(Graphic::Kind::Rect, 60, 40, "#ffffff", 8, "#402010", 3));  // 2 button
    g.push_back(shape(Graphic::Kind::Ellipse, 50, 50, "#30a0ff80"));              // 3 ripple
    g.push_back(picture("item.svg", 37, 29));                                     // 4 item
    g.push_back(shape(Graphic::Kind::Rect, 80, 30, "#ffee00", 0, "#000000", 2));  // 5 framed
    g.push_back(shape(Graphic::Kind::Rect, 240, 320, "#00000099"));               // 6 veil
    Graphic t;
    t.kind = Graphic::Kind::Text;
    t.text = "ペルモラ 3";
    t.size = 22;
    fonts.measure(t.text, t.size, false, 0, t.w, t.h);
    g.push_back(t);                            // 7 label
    g.push_back(picture("item.svg", 74, 58));  // 8 a still picture the item passes over
  }
  void draw(Canvas& c, int f) const {
    const bool still = (f >= 40 && f <= 44) || (f >= 60 && f <= 63);
    const int t = still ? (f >= 60 ? 60 : 40) : f;
    c.drawGraphic(g[0], Affine::of(0, 0, 0.83, 0.83, 0), 1);  // stretched, as in most windows
    c.drawGraphic(g[1], Affine::of(20, 260, 1, 1, 0), 1);
    // the framed box and the button change places in the drawing order now and then
    bool swap = (t / 7) % 2 == 1;
    if (!swap) c.drawGraphic(g[5], Affine::of(30, 200, 1, 1, 0), 1);
    c.drawGraphic(g[2], Affine::of(50 + (t % 3), 190, 1.1, 1.1, 0), 1);
    if (swap) c.drawGraphic(g[5], Affine::of(30, 200, 1, 1, 0), 1);
    // a ripple that grows and fades, gone every fifth frame
    if (t % 5 != 4) {
      double k = 0.6 + 0.13 * (t % 5);
      c.drawGraphic(g[3], Affine::of(150 - 25 * k, 80 - 25 * k, k, k, 0), 1 - 0.2 * (t % 5));
    }
    c.drawGraphic(g[8], Affine::of(60.3, 105.6, 0.91, 0.91, 0), 1);
    // an item dragged across by fractional steps, upright and scaled, and one that turns
    c.drawGraphic(g[4], Affine::of(-20 + 3.37 * t, 120 + 1.7 * std::sin(t), 1.55, 1.55, 0), 1);
    c.drawGraphic(g[4], Affine::of(170, 150, 1.2, 1.2, 0.15 * t), 0.5 + 0.01 * (t % 50));
    // the label tweens in size; the veil and an overlay with a text come and go
    c.drawGraphic(g[7], Affine::of(20, 20, 1 + 0.01 * (t % 30), 1 + 0.01 * (t % 30), 0), 1);
    if ((t / 11) % 2 == 1) c.drawGraphic(g[6], Affine::of(0, 0, 1, 1, 0), 0.5 + 0.02 * (t % 11));
    c.fillRect(Rect::of(0, kH - 30 - (t % 4), kW, 30), 0xdcdcdcff);
    c.drawText(t % 9 < 5 ? "広告" : "広告 2", 6.4, kH - 26.6, 14, 0x444444ff, false);
  }
};

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = findFont("BIZUDGothic-Regular.ttf");
    ASSERT_FALSE(font.empty()) << "the game font BIZUDGothic-Regular.ttf is not installed";
    dir = fs::temp_directory_path() / ("pelmora-damage-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // pictures with soft edges and see-through parts, so every sampling difference shows
    std::ofstream(dir / "back.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"320\">"
           "<defs><linearGradient id=\"a\" x2=\"1\" y2=\"1\"><stop offset=\"0\" "
           "stop-color=\"#204060\"/><stop offset=\"1\" stop-color=\"#e0c080\"/>"
           "</linearGradient></defs><rect width=\"240\" height=\"320\" fill=\"url(#a)\"/>"
           "<circle cx=\"60\" cy=\"90\" r=\"40\" fill=\"#ff8080\"/></svg>";
    std::ofstream(dir / "item.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"37\" height=\"29\">"
           "<ellipse cx=\"18.5\" cy=\"14.5\" rx=\"17\" ry=\"13\" fill=\"#40c040\" "
           "stroke=\"#103010\" stroke-width=\"2\"/><rect x=\"8\" y=\"8\" width=\"9\" "
           "height=\"9\" fill=\"#ffffff\" fill-opacity=\"0.6\"/></svg>";
    for (auto* t : {&bitwise, &whole}) {
      *t = SoftwareTarget::make(kW, kH);
      ASSERT_TRUE(*t) << SDL_GetError();
    }
    bitCanvas = std::make_unique<SdlCanvas>(bitwise->renderer, dir.string(), font);
    wholeCanvas = std::make_unique<SdlCanvas>(whole->renderer, dir.string(), font);
    damage = std::make_unique<DamageCanvas>(*bitCanvas);
    scene = std::make_unique<Scene>(bitCanvas->fonts());
  }
  void TearDown() override {
    damage.reset();
    bitCanvas.reset();
    wholeCanvas.reset();
    bitwise.reset();
    whole.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Draws frame f both ways; the number of pixels that differ.
  int frame(int f) {
    scene->draw(*damage, f);
    painted = damage->finish(kBackground);
    SDL_SetRenderDrawColor(whole->renderer, 0x1e, 0x1a, 0x2a, 0xff);
    SDL_RenderClear(whole->renderer);
    scene->draw(*wholeCanvas, f);
    SDL_RenderFlush(bitwise->renderer);
    SDL_RenderFlush(whole->renderer);
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
      auto* a = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(bitwise->surface->pixels) + y * bitwise->surface->pitch);
      auto* b = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(whole->surface->pixels) + y * whole->surface->pitch);
      for (int x = 0; x < kW; ++x) differ += a[x] != b[x];
    }
    return differ;
  }
  long damagedArea() const {
    long n = 0;
    for (const SDL_Rect& r : damage->damage()) n += long(r.w) * r.h;
    return n;
  }

  std::string font;
  fs::path dir;
  std::unique_ptr<SoftwareTarget> bitwise, whole;
  std::unique_ptr<SdlCanvas> bitCanvas, wholeCanvas;
  std::unique_ptr<DamageCanvas> damage;
  std::unique_ptr<Scene> scene;
  bool painted = false;
};

TEST_F(DamageTest, EveryFrameDrawnBitByBitEqualsTheWholeFrame) {
  int partial = 0;  // frames that painted less than the whole screen
  for (int f = 0; f < 90; ++f) {
    ASSERT_EQ(frame(f), 0) << "frame " << f;
    bool still = (f >= 41 && f <= 44) || (f >= 61 && f <= 63);
    EXPECT_EQ(painted, !still) << "frame " << f;
    partial += damagedArea() < long(kW) * kH;
    const auto& rects = damage->damage();
    for (std::size_t i = 0; i < rects.size(); ++i) {
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        EXPECT_FALSE(SDL_HasIntersection(&rects[i], &rects[j])) << "frame " << f;
      }
    }
  }
  EXPECT_GT(partial, 45);
}

TEST_F(DamageTest, AMovingGraphicRepaintsItsOldAndNewBoxesOnly) {
  Graphic item = picture("item.svg", 37, 29);
  Graphic back = picture("back.svg", 290, 386);
  auto draw = [&](Canvas& c, double x) {
    c.drawGraphic(back, Affine::of(0, 0, 0.83, 0.83, 0), 1);
    c.drawGraphic(item, Affine::of(x, 100.5, 1, 1, 0), 1);
  };
  draw(*damage, 10);
  EXPECT_TRUE(damage->finish(kBackground));
  EXPECT_EQ(damage->changedCalls(), 2u);  // the first frame is painted whole
  draw(*damage, 10);
  EXPECT_FALSE(damage->finish(kBackground));
  EXPECT_EQ(damage->changedCalls(), 0u);
  draw(*damage, 150.25);
  EXPECT_TRUE(damage->finish(kBackground));
  EXPECT_EQ(damage->changedCalls(), 2u);  // the item where it was and where it is
  ASSERT_EQ(damage->damage().size(), 2u);
  for (const SDL_Rect& r : damage->damage()) {
    EXPECT_LE(r.w, 37 + 2 * 4);
    EXPECT_LE(r.h, 29 + 2 * 4);
  }
  // a new size repaints everything
  bitCanvas->setSize(200, 200);
  draw(*damage, 150.25);
  EXPECT_TRUE(damage->finish(kBackground));
  ASSERT_EQ(damage->damage().size(), 1u);
  EXPECT_EQ(damage->damage()[0].w, 200);
}

}  // namespace
}  // namespace pel
