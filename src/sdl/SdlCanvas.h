#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Canvas.h"
#include "sdl/TtfMeasurer.h"

namespace pel {

// Draws the stage and the overlays with an SDL renderer.
//
// Every graphic becomes a texture the first time it is drawn at a given on-screen scale, and
// the texture is kept: a steady frame makes no texture and allocates nothing here. Scales are
// rounded up to steps of 1.25, so a graphic is rasterised a little larger than it shows and a
// window resize rasterises again while a small tween does not. Pictures and shapes are
// rasterised by SDL_image's SVG renderer (shapes as a small SVG made here), texts by SDL_ttf.
// Textures carry a transparent border so rotated edges are smooth.
//
// Shapes keep their stroke inside their box: a w×h rect with a line of 4 is w×h overall.
// The canvas must be destroyed before its renderer.
class SdlCanvas : public Canvas {
 public:
  // `boldPath` is the bold weight's font file; without it bold texts are emboldened.
  SdlCanvas(SDL_Renderer* renderer, std::string contentDir, std::string fontPath,
            std::string boldPath = {});
  ~SdlCanvas() override;
  SdlCanvas(const SdlCanvas&) = delete;
  SdlCanvas& operator=(const SdlCanvas&) = delete;

  // The stage's placement in the screen. A new size drops every texture made for the old one.
  void setStageToScreen(const Affine& m) { stageToScreen_ = m; }
  void setSize(int w, int h);

  SDL_Renderer* renderer() const { return renderer_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  Affine stageToScreen() const override { return stageToScreen_; }
  void drawGraphic(const Graphic& g, const Affine& m, double alpha) override;
  void fillRect(const Rect& r, Rgba color) override;
  // (x, y) is the top left of the text, or its top centre when centered. '\n' starts a line.
  void drawText(std::string_view text, double x, double y, double size, Rgba color,
                bool centered) override;

  // One draw call made ready for the renderer: what it paints and the screen pixels it may
  // change. Two paints that compare equal put the same pixels in the same place, so a frame
  // can be compared with the one before without looking at the graphics again.
  struct Paint {
    enum class Kind : std::uint8_t { None, Fill, Framed, Quad, Copy };
    Kind kind = Kind::None;
    std::uint8_t alpha = 255;   // Quad: the alpha modulation
    bool blend = true;          // Fill: blended, not written over
    Rgba color = 0, inner = 0;  // Fill: the colour; Framed: the outline and the inside
    // Fill, Copy: x, y, w, h. Framed: the outer box, then the inner box. Quad: four corners.
    float v[8] = {};
    SDL_Texture* texture = nullptr;
    std::uint64_t serial = 0;  // which texture: every texture made gets a new serial
    SDL_Rect box{0, 0, 0, 0};  // the pixels it may change, within the screen
    bool sameAs(const Paint& o) const;
  };
  // What drawGraphic, fillRect and drawText would paint; Kind::None when they paint nothing.
  Paint prepareGraphic(const Graphic& g, const Affine& m, double alpha);
  Paint prepareFill(const Rect& r, Rgba color);
  Paint prepareText(std::string_view text, double x, double y, double size, Rgba color,
                    bool centered);
  // Paints it into the renderer's current target, within the renderer's clip rectangle.
  void paint(const Paint& p);

  // Writes what the renderer's target shows as a PNG file; on failure lastError() says why.
  bool savePng(const std::string& path);
  // The last problem met: a picture or font that could not be used, a screenshot not saved.
  const std::string& lastError() const { return error_; }

  // How many textures this canvas has made since it was created.
  std::size_t textureCount() const { return made_; }
  // The fonts, for measuring texts in the same font the canvas draws with.
  TtfMeasurer& fonts() { return fonts_; }
  // Drops every texture (they are made again when next drawn).
  void clearCache();

 private:
  // A graphic's texture at one scale step and the local rectangle it covers.
  struct Sprite {
    SDL_Texture* texture = nullptr;  // null: nothing to draw (empty, invisible or broken)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Graphic look;  // what it was made from, so a graphic changed in place is made again
    std::uint64_t used = 0;
    std::uint64_t serial = 0;
    // The software renderer: the texture stretched to the size it was last drawn upright at.
    SDL_Texture* stretched = nullptr;
    int stretchW = 0, stretchH = 0;
    std::uint64_t stretchSerial = 0;
  };
  struct SpriteKey {
    const Graphic* graphic;
    int step;
    bool operator==(const SpriteKey&) const = default;
  };
  struct SpriteKeyHash {
    std::size_t operator()(const SpriteKey& k) const;
  };
  // An overlay text at a pixel size and colour; looked up by a view, without copying the text.
  struct TextKey {
    std::string text;
    int px;
    Rgba color;
    bool centered;
  };
  struct TextKeyView {
    std::string_view text;
    int px;
    Rgba color;
    bool centered;
  };
  struct TextKeyHash {
    using is_transparent = void;
    std::size_t operator()(const TextKeyView& k) const;
    std::size_t operator()(const TextKey& k) const { return (*this)(view(k)); }
  };
  struct TextKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      TextKeyView x = view(a), y = view(b);
      return x.px == y.px && x.color == y.color && x.centered == y.centered && x.text == y.text;
    }
  };
  static TextKeyView view(const TextKeyView& k) { return k; }
  static TextKeyView view(const TextKey& k) { return {k.text, k.px, k.color, k.centered}; }
  struct TextSprite {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t used = 0;
    std::uint64_t serial = 0;
  };

  Sprite makeSprite(const Graphic& g, double scale);
  void makePicture(const Graphic& g, double scale, Sprite& s);
  void makeShape(const Graphic& g, double scale, Sprite& s);
  void makeText(const Graphic& g, double scale, Sprite& s);
  // Renders lines of `text` in `font` into one transparent surface; `offsets` give each
  // line's left edge in pixels and `pad` the border on every side.
  SDL_Surface* renderLines(TTF_Font* font, std::string_view text, SDL_Color color,
                           const std::vector<int>& offsets, int width, int pad);
  SDL_Texture* upload(SDL_Surface* surface);
  const std::string* svgFile(const std::string& file);
  void problem(std::string message);
  void trimSprites();
  void trimTexts();
  bool stretch(Sprite& s, int w, int h);
  void dropSprite(Sprite& s);
  void boxOf(Paint& p, float x0, float y0, float x1, float y1) const;

  SDL_Renderer* renderer_;
  std::string contentDir_;
  TtfMeasurer fonts_;
  int width_ = 0, height_ = 0;
  Affine stageToScreen_;
  std::unordered_map<SpriteKey, Sprite, SpriteKeyHash> sprites_;
  std::unordered_map<TextKey, TextSprite, TextKeyHash, TextKeyEqual> texts_;
  std::map<std::string, std::string, std::less<>> svgFiles_;  // picture file → its SVG text
  std::vector<TtfMeasurer::Line> lines_;
  std::size_t made_ = 0;
  std::uint64_t serials_ = 0;
  bool software_ = false;
  std::uint64_t clock_ = 0;
  std::string error_;
};

}  // namespace pel
