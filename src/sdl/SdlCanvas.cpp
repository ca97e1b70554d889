/*
 * Turns graphics, fills and texts into Paint records in screen pixels and carries them out on an
 * SDL renderer. The prepare methods choose the kind of paint, find or make its texture and work
 * out the box it may touch; paint() only issues the SDL calls, so records can be kept and compared
 * before they are drawn. Sprites are cached by graphic address and raster step, texts by string,
 * pixel size, colour and centring. The caches own the textures, a Paint merely points at them. One
 * clock dates the uses for trimming, and one serial counter tells textures apart.
 */
#include "sdl/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

namespace pel {

// Accepts #rrggbb and #rrggbbaa in either case and gives the fallback for anything else. Six
// digits get full alpha: "#102030" becomes 0x102030ff.
Rgba parseColor(std::string_view hex, Rgba fallback) {
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return fallback;
  Rgba v = 0;
  for (char ch : hex.substr(1)) {
    int d = ch >= '0' && ch <= '9'   ? ch - '0'
            : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
            : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                     : -1;
    if (d < 0) return fallback;
    v = (v << 4) | static_cast<Rgba>(d);
  }
  return hex.size() == 7 ? (v << 8) | 0xff : v;
}

namespace {

constexpr int kPad = 2;            // transparent texels around every texture
constexpr double kStep = 1.25;     // raster scales are powers of this
constexpr int kMinStep = -24;      // 1.25^-24 ≈ 0.005
constexpr int kMaxStep = 16;       // 1.25^16 ≈ 35
constexpr double kMaxSide = 4096;  // longest texture side
// An insertion that finds its cache at the limit first drops about half of it.
constexpr std::size_t kMaxSprites = 4096, kMaxTexts = 256;

// Rounds up, so within the limits a texture has at least the density it is drawn at. A scale of
// 1.3 is 1.18 steps, giving step 2 and a raster scale of 1.5625. The small subtraction keeps an
// exact power from slipping to the next step.
int scaleStep(double s) {
  double k = std::ceil(std::log(s) / std::log(kStep) - 1e-9);
  return static_cast<int>(std::clamp(k, double(kMinStep), double(kMaxStep)));
}

std::uint8_t channel(Rgba c, int shift) {
  return static_cast<std::uint8_t>((c >> shift) & 0xff);
}

SDL_Color toSdl(Rgba c) {
  return {channel(c, 24), channel(c, 16), channel(c, 8), channel(c, 0)};
}

// Sprites are keyed by address, so this is what notices a graphic edited in place or another one
// at the same address. A field that affects the texture must be compared here, or a stale picture
// stays on screen.
bool sameLook(const Graphic& a, const Graphic& b) {
  return a.kind == b.kind && a.w == b.w && a.h == b.h && a.radius == b.radius && a.line == b.line &&
         a.size == b.size && a.bold == b.bold && a.file == b.file && a.fill == b.fill &&
         a.stroke == b.stroke && a.text == b.text && a.color == b.color && a.align == b.align;
}

// Numbers and colours for the SVG of a shape, written the same in every locale.
void put(std::string& out, const char* name, double v) {
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  out += ' ';
  out += name;
  out += "=\"";
  out.append(buf, r.ptr);
  out += '"';
}

// Writes the colour as six digits and the alpha as a separate opacity attribute: 0x336699cc as
// fill gives fill="#336699" and fill-opacity="0.800".
void putPaint(std::string& out, const char* name, Rgba c) {
  static constexpr char digits[] = "0123456789abcdef";
  out += ' ';
  out += name;
  out += "=\"#";
  for (int shift = 28; shift >= 8; shift -= 4) out += digits[(c >> shift) & 0xf];
  out += '"';
  put(out, (std::string(name) + "-opacity").c_str(), channel(c, 0) / 255.0);
}

// A surface of w×h transparent texels, RGBA in memory order.
SDL_Surface* blankSurface(int w, int h) {
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// The caller frees the surface. A zero width or height is derived from the other side and the
// picture's proportions.
SDL_Surface* rasterSvg(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

std::size_t SdlCanvas::SpriteKeyHash::operator()(const SpriteKey& k) const {
  // The offset keeps the lowest step positive: -24 becomes 40.
  return std::hash<const void*>()(k.graphic) ^
         (static_cast<std::size_t>(k.step + 64) * 0x9e3779b97f4a7c15ULL);
}

// Takes the view form of the key, so that prepareText can look up a text without building a
// string.
std::size_t SdlCanvas::TextKeyHash::operator()(const TextKeyView& k) const {
  std::size_t h = std::hash<std::string_view>()(k.text);
  h ^= static_cast<std::size_t>(k.px) * 0x9e3779b97f4a7c15ULL;
  h ^= static_cast<std::size_t>(k.color) * 0xc2b2ae3d27d4eb4fULL;
  return h ^ static_cast<std::size_t>(k.centered);
}

// Trouble with the fonts is reported but does not stop construction. If the output size cannot be
// read it stays zero, and boxOf then turns every paint into None until setSize is called.
SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::string contentDir, std::string fontPath,
                     std::string boldPath)
    : renderer_(renderer),
      contentDir_(std::move(contentDir)),
      fonts_(std::move(fontPath), std::move(boldPath)) {
  if (!fonts_.ok()) problem(fonts_.error());
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &width_, &height_) != 0)
    width_ = height_ = 0;
  SDL_RendererInfo info;
  // Decides in prepareGraphic whether upright sprites become whole-pixel copies or textured quads.
  software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlCanvas::~SdlCanvas() {
  clearCache();
}

void SdlCanvas::setSize(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  clearCache();
}

// The SVG texts in svgFiles_ are kept, so pictures can be rasterised again without reading their
// files. Sprites and texts prepared before this call must not be painted after it, as their
// textures are gone.
void SdlCanvas::clearCache() {
  for (auto& [key, s] : sprites_) dropSprite(s);
  for (auto& [key, t] : texts_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  sprites_.clear();
  texts_.clear();
}

void SdlCanvas::problem(std::string message) {
  SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", message.c_str());
  // Holds the latest message only; earlier ones remain in the log.
  error_ = std::move(message);
}

// The surface stays the caller's to free, and a null one passes through without a report. Linear
// filtering is set because the raster scale seldom equals the scale drawn at.
SDL_Texture* SdlCanvas::upload(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) {
    problem(std::string("texture: ") + SDL_GetError());
    return nullptr;
  }
  ++made_;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

// ---- paints

bool SdlCanvas::Paint::sameAs(const Paint& o) const {
  // The serial stands in for the texture pointer, since a new texture may get the address of a
  // destroyed one. The box is left out: it follows from v and the screen size.
  if (kind != o.kind || alpha != o.alpha || blend != o.blend || color != o.color ||
      inner != o.inner || serial != o.serial)
    return false;
  for (int i = 0; i < 8; ++i)
    if (v[i] != o.v[i]) return false;
  return true;
}

// The pixels a paint over [x0, x1) × [y0, y1) may touch: a pixel more on every side for the
// rounding of its edges, cut to the screen.
void SdlCanvas::boxOf(Paint& p, float x0, float y0, float x1, float y1) const {
  // Written as negations so that NaN edges also end as None.
  if (!(x0 < x1) || !(y0 < y1)) {
    p.kind = Paint::Kind::None;
    return;
  }
  // On a large enough screen, edges at 10.4 and 20.2 give 9 and 22, a box 13 pixels wide.
  auto lo = [](float v, int max) {
    return static_cast<int>(std::clamp(std::floor(v) - 1.0f, 0.0f, static_cast<float>(max)));
  };
  auto hi = [](float v, int max) {
    return static_cast<int>(std::clamp(std::ceil(v) + 1.0f, 0.0f, static_cast<float>(max)));
  };
  int l = lo(x0, width_), t = lo(y0, height_), r = hi(x1, width_), b = hi(y1, height_);
  if (l >= r || t >= b) {
    p.kind = Paint::Kind::None;
    return;
  }
  p.box = {l, t, r - l, b - t};
}

// Tries the cheap forms first: a plain fill or framed fill for opaque upright rectangles, then one
// blended fill for a veil over the screen, and a cached texture for the rest. An invisible or
// unusable graphic comes back as None, which paint() ignores.
SdlCanvas::Paint SdlCanvas::prepareGraphic(const Graphic& g, const Affine& m, double alpha) {
  Paint p;
  if (!(alpha > 0) || !(g.w > 0) || !(g.h > 0)) return p;
  // Off screen (most of a wide scene): nothing to draw.
  Rect box = m.mapRect(-2, -2, g.w + 4, g.h + 4);
  if (box.right() < 0 || box.bottom() < 0 || box.x > width_ || box.y > height_) return p;
  // Fills cannot be rotated, skewed or mirrored, so only a square-cornered rectangle under a plain
  // positive scale qualifies.
  if (g.kind == Graphic::Kind::Rect && g.radius == 0 && m.b == 0 && m.c == 0 && m.a > 0 &&
      m.d > 0) {
    float x = static_cast<float>(m.tx), y = static_cast<float>(m.ty);
    float w = static_cast<float>(m.a * g.w), h = static_cast<float>(m.d * g.h);
    Rgba fill = parseColor(g.fill, 0);
    bool outlined = !g.stroke.empty() && g.line > 0;
    // A missing stroke counts as opaque, so that the test below then rests on the fill alone.
    Rgba line = g.stroke.empty() ? 0xff : parseColor(g.stroke, 0);
    if (alpha >= 1 && (fill & 0xff) == 0xff && (line & 0xff) == 0xff) {
      // A plain opaque rectangle (backgrounds, floors), with or without an outline: filled
      // directly, no texture. The outline lies inside the box, as in the textured shapes.
      float lx = static_cast<float>(m.a * g.line), ly = static_cast<float>(m.d * g.line);
      p.kind = Paint::Kind::Fill;
      p.blend = false;
      p.color = fill;
      p.v[0] = x, p.v[1] = y, p.v[2] = w, p.v[3] = h;
      // An inner area must remain. With a width of 10 and a line of 5 nothing is left inside, and
      // the whole rectangle takes the line's colour.
      if (outlined && 2 * lx < w && 2 * ly < h) {
        p.kind = Paint::Kind::Framed;
        p.color = line;
        p.inner = fill;
        p.v[4] = x + lx, p.v[5] = y + ly, p.v[6] = w - 2 * lx, p.v[7] = h - 2 * ly;
      } else if (outlined) {
        p.color = line;
      }
      boxOf(p, x, y, x + w, y + h);
      return p;
    }
    if (!outlined && x <= 0 && y <= 0 && x + w >= width_ && y + h >= height_) {
      // A translucent veil over the whole screen: one blended fill, no screen-sized texture.
      // Its alpha is reckoned as the texture's would be (the fill's alpha modulated).
      auto a = static_cast<Rgba>(std::lround(std::min(alpha, 1.0) * 255));
      // A fill alpha of 128 drawn at alpha 0.5 gives a = 128 and fa = 128 * 128 / 255 = 64.
      Rgba fa = ((fill & 0xff) * a) / 255;
      if (fa == 0) return p;
      p.kind = Paint::Kind::Fill;
      p.color = (fill & 0xffffff00) | fa;
      p.v[0] = x, p.v[1] = y, p.v[2] = w, p.v[3] = h;
      boxOf(p, x, y, x + w, y + h);
      return p;
    }
  }
  // The lengths of the mapped unit vectors are the scales along the two axes; the larger one sets
  // the raster, so neither axis lacks detail.
  double scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(scale > 0) || !std::isfinite(scale)) return p;
  SpriteKey key{&g, scaleStep(scale)};
  auto it = sprites_.find(key);
  if (it == sprites_.end() || !sameLook(it->second.look, g)) {
    if (it != sprites_.end()) {
      dropSprite(it->second);
      sprites_.erase(it);
    }
    // Trimming before the insertion keeps the new sprite out of it. It may invalidate iterators,
    // and `it` is set again below.
    trimSprites();
    Sprite made = makeSprite(g, std::pow(kStep, key.step));
    // The fresh serial makes a redrawn graphic differ from its paint in the previous frame even
    // when its position is the same.
    made.serial = ++serials_;
    it = sprites_.emplace(key, std::move(made)).first;
  }
  Sprite& s = it->second;
  s.used = ++clock_;
  // A sprite without a texture stays cached, so an invisible shape or a picture that failed is not
  // made again on each draw.
  if (!s.texture) return p;

  auto a = static_cast<std::uint8_t>(std::lround(std::min(alpha, 1.0) * 255));
  if (a == 0) return p;
  p.kind = Paint::Kind::Quad;
  p.alpha = a;
  p.texture = s.texture;
  p.serial = s.serial;
  // In the graphic's own units, padding included, going round from the top left; paint() lists its
  // texture coordinates in the same order.
  const float corners[4][2] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}};
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    m.apply(corners[i][0], corners[i][1], x, y);
    p.v[2 * i] = static_cast<float>(x);
    p.v[2 * i + 1] = static_cast<float>(y);
  }
  if (software_ && m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0) {
    // Upright: the renderer's whole-pixel copy (its corner and size cut to whole pixels).
    float x = std::trunc(p.v[0]), y = std::trunc(p.v[1]);
    // Elements 4 and 5 are the opposite corner. A sprite from x 3.7 to 13.2 is copied at 3 with a
    // width of 9.
    int w = static_cast<int>(p.v[4] - p.v[0]), h = static_cast<int>(p.v[5] - p.v[1]);
    if (w <= 0 || h <= 0 || !stretch(s, w, h)) return Paint{};
    p.kind = Paint::Kind::Copy;
    p.texture = s.stretched;
    p.serial = s.stretchSerial;
    p.v[0] = x, p.v[1] = y, p.v[2] = static_cast<float>(w), p.v[3] = static_cast<float>(h);
    // These still hold corner positions with fractions, and sameAs compares all eight values. Left
    // as they are, a move within a pixel would count as a change though the copy is the same.
    std::fill(p.v + 4, p.v + 8, 0.0f);
    boxOf(p, x, y, x + static_cast<float>(w), y + static_cast<float>(h));
    return p;
  }
  // A rotated or skewed quad is boxed by the extremes of its four corners.
  float x0 = p.v[0], y0 = p.v[1], x1 = x0, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, p.v[2 * i]), x1 = std::max(x1, p.v[2 * i]);
    y0 = std::min(y0, p.v[2 * i + 1]), y1 = std::max(y1, p.v[2 * i + 1]);
  }
  boxOf(p, x0, y0, x1, y1);
  return p;
}

void SdlCanvas::paint(const Paint& p) {
  // Without blending the pixels are overwritten and the alpha is written as 255, whatever the
  // colour says.
  auto fill = [this](Rgba c, const float* v, bool blend) {
    SDL_FRect r{v[0], v[1], v[2], v[3]};
    SDL_SetRenderDrawBlendMode(renderer_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, channel(c, 24), channel(c, 16), channel(c, 8),
                           blend ? channel(c, 0) : 255);
    SDL_RenderFillRectF(renderer_, &r);
  };
  switch (p.kind) {
    case Paint::Kind::None:
      break;
    case Paint::Kind::Fill:
      fill(p.color, p.v, p.blend);
      break;
    case Paint::Kind::Framed:
      // The line colour fills the whole rectangle first and the inner fill then covers all but the
      // outline.
      fill(p.color, p.v, false);
      fill(p.inner, p.v + 4, false);
      break;
    case Paint::Kind::Quad: {
      // The quad carries its alpha in the vertex colours; a modulation on the texture would be
      // multiplied in on top.
      SDL_SetTextureAlphaMod(p.texture, 255);
      static constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) {
        v[i].position = {p.v[2 * i], p.v[2 * i + 1]};
        v[i].color = {255, 255, 255, p.alpha};
        v[i].tex_coord = {uv[i][0], uv[i][1]};
      }
      // Two triangles that share the diagonal from corner 0 to corner 2.
      static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer_, p.texture, v, 4, indices, 6);
      break;
    }
    case Paint::Kind::Copy: {
      SDL_SetTextureAlphaMod(p.texture, p.alpha);
      SDL_FRect at{p.v[0], p.v[1], p.v[2], p.v[3]};
      SDL_RenderCopyF(renderer_, p.texture, nullptr, &at);
      break;
    }
  }
}

// ---- the stage's graphics

void SdlCanvas::drawGraphic(const Graphic& g, const Affine& m, double alpha) {
  paint(prepareGraphic(g, m, alpha));
}

void SdlCanvas::trimSprites() {
  if (sprites_.size() < kMaxSprites) return;
  // Drop the half used longest ago.
  std::vector<std::uint64_t> used;
  used.reserve(sprites_.size());
  for (auto& [key, s] : sprites_) used.push_back(s.used);
  // Finds the median use without a full sort. Each use has its own clock value, so with 4096
  // sprites exactly the 2048 older ones fall below the cut.
  std::nth_element(used.begin(), used.begin() + used.size() / 2, used.end());
  std::uint64_t cut = used[used.size() / 2];
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (it->second.used >= cut) {
      ++it;
      continue;
    }
    dropSprite(it->second);
    it = sprites_.erase(it);
  }
}

// Frees the textures but leaves the map entry for the caller to erase or clear.
void SdlCanvas::dropSprite(Sprite& s) {
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.stretched) SDL_DestroyTexture(s.stretched);
  s.texture = s.stretched = nullptr;
}

// The software renderer draws an upright textured quad as a stretched copy, stretching the
// whole texture to the copy's whole-pixel size and blending that. A stretched copy cut by a
// clip rectangle samples the texture differently from an uncut one, so the stretch is made
// here once, as the renderer would make it, and drawn as a plain copy, which a clip rectangle
// only cuts. Unchanged sizes reuse it.
bool SdlCanvas::stretch(Sprite& s, int w, int h) {
  if (s.stretched && s.stretchW == w && s.stretchH == h) return true;
  if (s.stretched) SDL_DestroyTexture(s.stretched);
  // In the texture's own format: the renderer blends a stretch of it in that format.
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  SDL_QueryTexture(s.texture, &format, nullptr, nullptr, nullptr);
  s.stretched = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!s.stretched) {
    problem(std::string("texture: ") + SDL_GetError());
    return false;
  }
  // Preparing may happen while the caller draws into a texture of its own, so its target is
  // remembered and put back below.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, s.stretched);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  // The texels must arrive with their alpha unchanged. Blending them onto the transparent target
  // here would apply the alpha once now and again when the copy is drawn. The blend mode is
  // restored afterwards.
  SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureAlphaMod(s.texture, 255);
  SDL_Rect all{0, 0, w, h};
  SDL_RenderCopy(renderer_, s.texture, nullptr, &all);
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureBlendMode(s.stretched, SDL_BLENDMODE_BLEND);
  s.stretchW = w;
  s.stretchH = h;
  // New pixels need a new serial, or the comparison of frames could take the old stretch for this
  // one.
  s.stretchSerial = ++serials_;
  return true;
}

SdlCanvas::Sprite SdlCanvas::makeSprite(const Graphic& g, double scale) {
  Sprite s;
  s.look = g;
  // Caps the longer side at kMaxSide: a graphic 1000 units wide at scale 5 would need 5000 texels
  // and is made at 4.096 instead.
  scale = std::min(scale, kMaxSide / std::max(g.w, g.h));
  switch (g.kind) {
    case Graphic::Kind::Picture:
      makePicture(g, scale, s);
      break;
    case Graphic::Kind::Rect:
    case Graphic::Kind::Ellipse:
      makeShape(g, scale, s);
      break;
    case Graphic::Kind::Text:
      makeText(g, scale, s);
      break;
  }
  return s;
}

// Reads a file on its first use only. An unreadable one is remembered as empty text, so it is
// reported once and later calls just give null.
const std::string* SdlCanvas::svgFile(const std::string& file) {
  auto it = svgFiles_.find(file);
  if (it == svgFiles_.end()) {
    std::string path = contentDir_.empty() ? file : contentDir_ + "/" + file;
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in)
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    else
      problem("picture \"" + file + "\": cannot read " + path);
    it = svgFiles_.emplace(file, std::move(text)).first;
  }
  return it->second.empty() ? nullptr : &it->second;
}

void SdlCanvas::makePicture(const Graphic& g, double scale, Sprite& s) {
  const std::string* svg = svgFile(g.file);
  if (!svg) return;
  // At least one texel, however small the picture is drawn.
  int w = std::max(1, static_cast<int>(std::ceil(g.w * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(g.h * scale)));
  // SDL_image keeps the picture's proportions, fitting it in w×h; a picture drawn stretched is
  // rasterised to cover the box instead, and the texture is stretched onto it.
  SDL_Surface* raster = rasterSvg(*svg, w, h);
  if (raster && (raster->w < w * 0.9 || raster->h < h * 0.9)) {
    // The side that fell short is now given in full and the other follows from the proportions. A
    // picture twice as wide as high, in a box of 100 by 100, first comes out 100 by 50 and then
    // 200 by 100, which covers the box.
    bool wide = raster->w < w * 0.9;
    SDL_FreeSurface(raster);
    raster = rasterSvg(*svg, wide ? w : 0, wide ? 0 : h);
  }
  if (!raster) {
    problem("picture \"" + g.file + "\": " + IMG_GetError());
    return;
  }
  SDL_Surface* padded = blankSurface(raster->w + 2 * kPad, raster->h + 2 * kPad);
  if (padded) {
    // Copies the alpha as it is instead of blending the picture onto the transparent surface.
    SDL_SetSurfaceBlendMode(raster, SDL_BLENDMODE_NONE);
    SDL_Rect at{kPad, kPad, raster->w, raster->h};
    SDL_BlitSurface(raster, nullptr, padded, &at);
    s.texture = upload(padded);
    // Reckoned per axis, since a stretched picture has different densities. At 200 texels for 100
    // units kx is 2, and the two padding texels make the quad run from -1 to 101, which puts the
    // picture itself exactly on its box.
    double kx = raster->w / g.w, ky = raster->h / g.h;  // texels per unit
    s.x0 = static_cast<float>(-kPad / kx);
    s.y0 = static_cast<float>(-kPad / ky);
    s.x1 = static_cast<float>(g.w + kPad / kx);
    s.y1 = static_cast<float>(g.h + kPad / ky);
    SDL_FreeSurface(padded);
  }
  SDL_FreeSurface(raster);
}

void SdlCanvas::makeShape(const Graphic& g, double scale, Sprite& s) {
  Rgba fill = g.fill.empty() ? 0 : parseColor(g.fill, 0);
  // A stroke counts only with a positive line width; alpha zero means none from here on.
  Rgba stroke = g.stroke.empty() || !(g.line > 0) ? 0 : parseColor(g.stroke, 0);
  double w = g.w * scale, h = g.h * scale;
  double line = (stroke & 0xff) ? g.line * scale : 0;
  if (line * 2 >= std::min(w, h)) {  // the line fills the whole shape
    fill = stroke;
    line = 0;
  }
  if ((fill & 0xff) == 0 && line == 0) return;  // invisible: a hit area only

  int sw = static_cast<int>(std::ceil(w)) + 2 * kPad;
  int sh = static_cast<int>(std::ceil(h)) + 2 * kPad;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"";
  put(svg, "width", sw);
  put(svg, "height", sh);
  svg += '>';
  // The stroke runs inside the box: its outer edge is the shape's edge.
  if (g.kind == Graphic::Kind::Rect) {
    svg += "<rect";
    // SVG centres a stroke on its path, so the path is moved in by half the line. With w = 100 and
    // line = 4 it runs from 4 to 100, and the stroke's outer edges lie at 2 and 102, the padded
    // box.
    put(svg, "x", kPad + line / 2);
    put(svg, "y", kPad + line / 2);
    put(svg, "width", w - line);
    put(svg, "height", h - line);
    if (g.radius > 0) {
      // The radius is capped at half the shorter side, then reduced for the inset path: 10 with a
      // line of 4 becomes 8, and the outer edge of the stroke is round at 10 again.
      double r = std::max(0.0, std::min(g.radius * scale, std::min(w, h) / 2) - line / 2);
      put(svg, "rx", r);
      put(svg, "ry", r);
    }
  } else {
    svg += "<ellipse";
    put(svg, "cx", kPad + w / 2);
    put(svg, "cy", kPad + h / 2);
    put(svg, "rx", (w - line) / 2);
    put(svg, "ry", (h - line) / 2);
  }
  if (fill & 0xff)
    putPaint(svg, "fill", fill);
  else
    svg += " fill=\"none\"";
  if (line > 0) {
    putPaint(svg, "stroke", stroke);
    put(svg, "stroke-width", line);
  }
  svg += "/></svg>";

  SDL_Surface* raster = rasterSvg(svg, sw, sh);
  if (!raster) {
    problem(std::string("shape: ") + IMG_GetError());
    return;
  }
  s.texture = upload(raster);
  s.x0 = s.y0 = static_cast<float>(-kPad / scale);
  // Taken from the rounded-up texture size and not from g.w, so a texel stays 1 / scale units wide
  // and the shape is not squeezed.
  s.x1 = static_cast<float>((sw - kPad) / scale);
  s.y1 = static_cast<float>((sh - kPad) / scale);
  SDL_FreeSurface(raster);
}

void SdlCanvas::makeText(const Graphic& g, double scale, Sprite& s) {
  if (g.text.empty() || !(g.size > 0)) return;
  int px = TtfMeasurer::pixelSize(g.size * scale);
  TTF_Font* font = fonts_.font(px, g.bold);
  if (!font) {
    problem("text \"" + g.text + "\": " + fonts_.error());
    return;
  }
  // Uses the pixel size really chosen, so the quad's size in units makes up for its rounding.
  double k = px / g.size;  // texels per unit
  // Lines break as they did when the text was measured, at its own size.
  fonts_.layout(g.text, g.size, g.bold, g.w, lines_);
  std::string_view text = g.text;
  int box = static_cast<int>(std::lround(g.w * k));
  std::vector<int> offsets;
  int left = 0, right = box;
  for (const TtfMeasurer::Line& l : lines_) {
    int lw = TtfMeasurer::lineWidth(font, text.substr(l.begin, l.length));
    // A line can be wider than the box at this pixel size, and its offset is then negative. A
    // centred line of 110 in a box of 100 starts at -5, so left is -5, right is 105 and the
    // surface is 110 wide.
    int x = g.align == "center" ? (box - lw) / 2 : g.align == "right" ? box - lw : 0;
    offsets.push_back(x);
    left = std::min(left, x);
    right = std::max(right, x + lw);
  }
  // Makes the offsets relative to the surface's left edge; x0 below moves the quad by the same
  // amount.
  for (int& x : offsets) x -= left;
  SDL_Surface* surface =
      renderLines(font, text, toSdl(parseColor(g.color)), offsets, right - left, kPad);
  if (!surface) return;
  s.texture = upload(surface);
  s.x0 = static_cast<float>((left - kPad) / k);
  s.y0 = static_cast<float>(-kPad / k);
  s.x1 = static_cast<float>(s.x0 + surface->w / k);
  s.y1 = static_cast<float>(s.y0 + surface->h / k);
  SDL_FreeSurface(surface);
}

// Works on lines_ as the last layout() left it, so `offsets` must have an entry for each of those
// lines. The caller frees the surface; null means an empty area or a failed allocation.
SDL_Surface* SdlCanvas::renderLines(TTF_Font* font, std::string_view text, SDL_Color color,
                                    const std::vector<int>& offsets, int width, int pad) {
  int skip = TTF_FontLineSkip(font);
  int height = static_cast<int>(lines_.size()) * skip;
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width + 2 * pad, height + 2 * pad, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // An empty line keeps its height but has no glyphs to render.
    if (lines_[i].length == 0) continue;
    std::string line(text.substr(lines_[i].begin, lines_[i].length));
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), color);
    if (!glyphs) {
      problem("text \"" + line + "\": " + TTF_GetError());
      // A line that fails is left blank and the others are still drawn.
      continue;
    }
    // Keeps the glyphs' own alpha, which the blending of the finished texture needs.
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_Rect at{pad + offsets[i], pad + static_cast<int>(i) * skip, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, out, &at);
    SDL_FreeSurface(glyphs);
  }
  return out;
}

// ---- overlays

void SdlCanvas::fillRect(const Rect& r, Rgba color) {
  paint(prepareFill(r, color));
}

SdlCanvas::Paint SdlCanvas::prepareFill(const Rect& r, Rgba color) {
  Paint p;
  // Empty, negative or NaN sizes and fully transparent colours paint nothing.
  if (!(r.w > 0) || !(r.h > 0) || (color & 0xff) == 0) return p;
  p.kind = Paint::Kind::Fill;
  p.color = color;
  p.v[0] = static_cast<float>(r.x), p.v[1] = static_cast<float>(r.y);
  p.v[2] = static_cast<float>(r.w), p.v[3] = static_cast<float>(r.h);
  boxOf(p, p.v[0], p.v[1], p.v[0] + p.v[2], p.v[1] + p.v[3]);
  return p;
}

void SdlCanvas::drawText(std::string_view text, double x, double y, double size, Rgba color,
                         bool centered) {
  paint(prepareText(text, x, y, size, color, centered));
}

SdlCanvas::Paint SdlCanvas::prepareText(std::string_view text, double x, double y, double size,
                                        Rgba color, bool centered) {
  Paint p;
  if (text.empty() || (color & 0xff) == 0) return p;
  int px = TtfMeasurer::pixelSize(size);
  // The key holds the rounded pixel size, so sizes that round alike share a texture.
  auto it = texts_.find(TextKeyView{text, px, color, centered});
  if (it == texts_.end()) {
    trimTexts();
    TextSprite t;
    if (TTF_Font* font = fonts_.font(px, false)) {
      fonts_.layout(text, px, false, 0, lines_);
      std::vector<int> offsets, widths;
      int width = 0;
      for (const TtfMeasurer::Line& l : lines_) {
        widths.push_back(TtfMeasurer::lineWidth(font, text.substr(l.begin, l.length)));
        width = std::max(width, widths.back());
      }
      for (int w : widths) offsets.push_back(centered ? (width - w) / 2 : 0);
      // No padding: the text is copied at its own size onto whole pixels and is not resampled.
      if (SDL_Surface* surface = renderLines(font, text, toSdl(color), offsets, width, 0)) {
        t.texture = upload(surface);
        t.serial = ++serials_;
        t.w = surface->w;
        t.h = surface->h;
        SDL_FreeSurface(surface);
      }
    } else {
      problem("overlay text: " + fonts_.error());
    }
    // Stored even without a texture, so a text that failed is not rendered again until the entry
    // is trimmed or cleared.
    it = texts_.emplace(TextKey{std::string(text), px, color, centered}, t).first;
  }
  TextSprite& t = it->second;
  t.used = ++clock_;
  if (!t.texture) return p;
  p.kind = Paint::Kind::Copy;
  p.texture = t.texture;
  p.serial = t.serial;
  // Rounded to a whole pixel to keep the glyphs sharp: a text 33 wide centred on 100 starts at
  // 83.5, rounded to 84.
  p.v[0] = static_cast<float>(std::round(centered ? x - t.w / 2.0 : x));
  p.v[1] = static_cast<float>(std::round(y));
  p.v[2] = static_cast<float>(t.w);
  p.v[3] = static_cast<float>(t.h);
  boxOf(p, p.v[0], p.v[1], p.v[0] + p.v[2], p.v[1] + p.v[3]);
  return p;
}

void SdlCanvas::trimTexts() {
  if (texts_.size() < kMaxTexts) return;
  std::vector<std::uint64_t> used;
  used.reserve(texts_.size());
  for (auto& [key, t] : texts_) used.push_back(t.used);
  // The same median cut as in trimSprites: entries used before it go, with their textures.
  std::nth_element(used.begin(), used.begin() + used.size() / 2, used.end());
  std::uint64_t cut = used[used.size() / 2];
  std::erase_if(texts_, [cut](auto& kv) {
    if (kv.second.used >= cut) return false;
    if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    return true;
  });
}

// ---- screenshots

bool SdlCanvas::savePng(const std::string& path) {
  int w = 0, h = 0;
  // Reads from the texture being drawn into when there is one, otherwise from the renderer's
  // output. The picture must therefore be complete on the current target when this is called.
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer_)) {
    if (SDL_QueryTexture(target, nullptr, nullptr, &w, &h) != 0) w = h = 0;
  } else if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
    w = h = 0;
  }
  if (w <= 0 || h <= 0) {
    error_ = "screenshot \"" + path + "\": cannot tell the screen size: " + SDL_GetError();
    return false;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Each step runs only if the one before worked; the surface is freed below in either case.
  bool ok = shot &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) error_ = "screenshot \"" + path + "\": " + SDL_GetError();
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

}  // namespace pel
