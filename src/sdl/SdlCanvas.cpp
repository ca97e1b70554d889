#include "sdl/SdlCanvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

namespace pel {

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
constexpr std::size_t kMaxSprites = 4096, kMaxTexts = 256;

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

SDL_Surface* rasterSvg(const std::string& svg, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  return s;
}

}  // namespace

std::size_t SdlCanvas::SpriteKeyHash::operator()(const SpriteKey& k) const {
  return std::hash<const void*>()(k.graphic) ^
         (static_cast<std::size_t>(k.step + 64) * 0x9e3779b97f4a7c15ULL);
}

std::size_t SdlCanvas::TextKeyHash::operator()(const TextKeyView& k) const {
  std::size_t h = std::hash<std::string_view>()(k.text);
  h ^= static_cast<std::size_t>(k.px) * 0x9e3779b97f4a7c15ULL;
  h ^= static_cast<std::size_t>(k.color) * 0xc2b2ae3d27d4eb4fULL;
  return h ^ static_cast<std::size_t>(k.centered);
}

SdlCanvas::SdlCanvas(SDL_Renderer* renderer, std::string contentDir, std::string fontPath,
                     std::string boldPath)
    : renderer_(renderer),
      contentDir_(std::move(contentDir)),
      fonts_(std::move(fontPath), std::move(boldPath)) {
  if (!fonts_.ok()) problem(fonts_.error());
  if (renderer_ && SDL_GetRendererOutputSize(renderer_, &width_, &height_) != 0)
    width_ = height_ = 0;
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

void SdlCanvas::clearCache() {
  for (auto& [key, s] : sprites_)
    if (s.texture) SDL_DestroyTexture(s.texture);
  for (auto& [key, t] : texts_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  sprites_.clear();
  texts_.clear();
}

void SdlCanvas::problem(std::string message) {
  SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", message.c_str());
  error_ = std::move(message);
}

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

// ---- the stage's graphics

void SdlCanvas::drawGraphic(const Graphic& g, const Affine& m, double alpha) {
  if (!(alpha > 0) || !(g.w > 0) || !(g.h > 0)) return;
  // Off screen (most of a wide scene): nothing to draw.
  Rect box = m.mapRect(-2, -2, g.w + 4, g.h + 4);
  if (box.right() < 0 || box.bottom() < 0 || box.x > width_ || box.y > height_) return;
  if (g.kind == Graphic::Kind::Rect && g.radius == 0 && alpha >= 1 && m.b == 0 && m.c == 0 &&
      m.a > 0 && m.d > 0) {
    // A plain opaque rectangle (backgrounds, floors), with or without an outline: filled
    // directly, no texture. The outline lies inside the box, as in the textured shapes.
    Rgba fill = parseColor(g.fill, 0);
    Rgba line = g.stroke.empty() ? 0xff : parseColor(g.stroke, 0);
    if ((fill & 0xff) == 0xff && (line & 0xff) == 0xff) {
      auto fillRectF = [this](Rgba c, float x, float y, float w, float h) {
        SDL_FRect r{x, y, w, h};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(c >> 24), static_cast<Uint8>(c >> 16),
                               static_cast<Uint8>(c >> 8), 255);
        SDL_RenderFillRectF(renderer_, &r);
      };
      float x = static_cast<float>(m.tx), y = static_cast<float>(m.ty);
      float w = static_cast<float>(m.a * g.w), h = static_cast<float>(m.d * g.h);
      float lx = static_cast<float>(m.a * g.line), ly = static_cast<float>(m.d * g.line);
      if (!g.stroke.empty() && g.line > 0 && 2 * lx < w && 2 * ly < h) {
        fillRectF(line, x, y, w, h);
        fillRectF(fill, x + lx, y + ly, w - 2 * lx, h - 2 * ly);
      } else if (!g.stroke.empty() && g.line > 0) {
        fillRectF(line, x, y, w, h);
      } else {
        fillRectF(fill, x, y, w, h);
      }
      return;
    }
  }
  double scale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(scale > 0) || !std::isfinite(scale)) return;
  SpriteKey key{&g, scaleStep(scale)};
  auto it = sprites_.find(key);
  if (it == sprites_.end() || !sameLook(it->second.look, g)) {
    if (it != sprites_.end()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      sprites_.erase(it);
    }
    trimSprites();
    it = sprites_.emplace(key, makeSprite(g, std::pow(kStep, key.step))).first;
  }
  Sprite& s = it->second;
  s.used = ++clock_;
  if (!s.texture) return;

  auto a = static_cast<std::uint8_t>(std::lround(std::min(alpha, 1.0) * 255));
  if (a == 0) return;
  SDL_SetTextureAlphaMod(s.texture, 255);
  const float corners[4][2] = {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) {
    double x = 0, y = 0;
    m.apply(corners[i][0], corners[i][1], x, y);
    v[i].position = {static_cast<float>(x), static_cast<float>(y)};
    v[i].color = {255, 255, 255, a};
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  static constexpr int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, s.texture, v, 4, indices, 6);
}

void SdlCanvas::trimSprites() {
  if (sprites_.size() < kMaxSprites) return;
  // Drop the half used longest ago.
  std::vector<std::uint64_t> used;
  used.reserve(sprites_.size());
  for (auto& [key, s] : sprites_) used.push_back(s.used);
  std::nth_element(used.begin(), used.begin() + used.size() / 2, used.end());
  std::uint64_t cut = used[used.size() / 2];
  std::erase_if(sprites_, [cut](auto& kv) {
    if (kv.second.used >= cut) return false;
    if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
    return true;
  });
}

SdlCanvas::Sprite SdlCanvas::makeSprite(const Graphic& g, double scale) {
  Sprite s;
  s.look = g;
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
  int w = std::max(1, static_cast<int>(std::ceil(g.w * scale)));
  int h = std::max(1, static_cast<int>(std::ceil(g.h * scale)));
  // SDL_image keeps the picture's proportions, fitting it in w×h; a picture drawn stretched is
  // rasterised to cover the box instead, and the texture is stretched onto it.
  SDL_Surface* raster = rasterSvg(*svg, w, h);
  if (raster && (raster->w < w * 0.9 || raster->h < h * 0.9)) {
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
    SDL_SetSurfaceBlendMode(raster, SDL_BLENDMODE_NONE);
    SDL_Rect at{kPad, kPad, raster->w, raster->h};
    SDL_BlitSurface(raster, nullptr, padded, &at);
    s.texture = upload(padded);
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
    put(svg, "x", kPad + line / 2);
    put(svg, "y", kPad + line / 2);
    put(svg, "width", w - line);
    put(svg, "height", h - line);
    if (g.radius > 0) {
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
  double k = px / g.size;  // texels per unit
  // Lines break as they did when the text was measured, at its own size.
  fonts_.layout(g.text, g.size, g.bold, g.w, lines_);
  std::string_view text = g.text;
  int box = static_cast<int>(std::lround(g.w * k));
  std::vector<int> offsets;
  int left = 0, right = box;
  for (const TtfMeasurer::Line& l : lines_) {
    int lw = TtfMeasurer::lineWidth(font, text.substr(l.begin, l.length));
    int x = g.align == "center" ? (box - lw) / 2 : g.align == "right" ? box - lw : 0;
    offsets.push_back(x);
    left = std::min(left, x);
    right = std::max(right, x + lw);
  }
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

SDL_Surface* SdlCanvas::renderLines(TTF_Font* font, std::string_view text, SDL_Color color,
                                    const std::vector<int>& offsets, int width, int pad) {
  int skip = TTF_FontLineSkip(font);
  int height = static_cast<int>(lines_.size()) * skip;
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width + 2 * pad, height + 2 * pad, 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].length == 0) continue;
    std::string line(text.substr(lines_[i].begin, lines_[i].length));
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, line.c_str(), color);
    if (!glyphs) {
      problem("text \"" + line + "\": " + TTF_GetError());
      continue;
    }
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_Rect at{pad + offsets[i], pad + static_cast<int>(i) * skip, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, out, &at);
    SDL_FreeSurface(glyphs);
  }
  return out;
}

// ---- overlays

void SdlCanvas::fillRect(const Rect& r, Rgba color) {
  if (!(r.w > 0) || !(r.h > 0) || (color & 0xff) == 0) return;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, channel(color, 24), channel(color, 16), channel(color, 8),
                         channel(color, 0));
  SDL_FRect f{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
              static_cast<float>(r.h)};
  SDL_RenderFillRectF(renderer_, &f);
}

void SdlCanvas::drawText(std::string_view text, double x, double y, double size, Rgba color,
                         bool centered) {
  if (text.empty() || (color & 0xff) == 0) return;
  int px = TtfMeasurer::pixelSize(size);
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
      if (SDL_Surface* surface = renderLines(font, text, toSdl(color), offsets, width, 0)) {
        t.texture = upload(surface);
        t.w = surface->w;
        t.h = surface->h;
        SDL_FreeSurface(surface);
      }
    } else {
      problem("overlay text: " + fonts_.error());
    }
    it = texts_.emplace(TextKey{std::string(text), px, color, centered}, t).first;
  }
  TextSprite& t = it->second;
  t.used = ++clock_;
  if (!t.texture) return;
  SDL_FRect at{static_cast<float>(std::round(centered ? x - t.w / 2.0 : x)),
               static_cast<float>(std::round(y)), static_cast<float>(t.w), static_cast<float>(t.h)};
  SDL_RenderCopyF(renderer_, t.texture, nullptr, &at);
}

void SdlCanvas::trimTexts() {
  if (texts_.size() < kMaxTexts) return;
  std::vector<std::uint64_t> used;
  used.reserve(texts_.size());
  for (auto& [key, t] : texts_) used.push_back(t.used);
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
  bool ok = shot &&
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0 &&
            IMG_SavePNG(shot, path.c_str()) == 0;
  if (!ok) error_ = "screenshot \"" + path + "\": " + SDL_GetError();
  if (shot) SDL_FreeSurface(shot);
  return ok;
}

}  // namespace pel
