#include "sdl/TtfMeasurer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "runtime/Utf8.h"

namespace pel {

namespace {

using utf8::decode;

bool isSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}

// Bytes of the space at text[i] (a blank, a tab or an ideographic space), 0 for none.
std::size_t spaceAt(std::string_view text, std::size_t i) {
  if (text[i] == ' ' || text[i] == '\t') return 1;
  return text.substr(i, 3) == "\xe3\x80\x80" ? 3 : 0;
}

// May a line break between `before` and `after`? Only at the spaces between words: the texts
// put a space between the words of Japanese too, and a word is never split.
bool canBreak(char32_t before, char32_t after) {
  return isSpace(before) && !isSpace(after);
}

// End of the line [begin, end) without its trailing spaces.
std::size_t trimEnd(std::string_view text, std::size_t begin, std::size_t end) {
  for (;;) {
    if (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
      --end;
    else if (end >= begin + 3 && spaceAt(text, end - 3) == 3)
      end -= 3;
    else
      return end;
  }
}

}  // namespace

bool TtfMeasurer::readFile(const std::string& path, std::vector<char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (path.empty() || !in) return false;
  in.seekg(0, std::ios::end);
  out.resize(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  if (!in) out.clear();
  return true;
}

TtfMeasurer::TtfMeasurer(std::string fontPath, std::string boldPath)
    : path_(std::move(fontPath)), boldPath_(std::move(boldPath)) {
  if (TTF_Init() != 0) {
    error_ = "font: cannot start SDL_ttf: " + std::string(TTF_GetError());
    return;
  }
  ttfStarted_ = true;
  if (!readFile(path_, data_)) {
    error_ = "font \"" + path_ + "\": cannot read the file";
    return;
  }
  if (!font(pixelSize(24), false)) {
    error_ = "font \"" + path_ + "\": " + TTF_GetError();
    return;
  }
  if (boldPath_.empty()) return;
  if (!readFile(boldPath_, boldData_)) {
    boldData_.clear();
    error_ = "font \"" + boldPath_ + "\": cannot read the file";
  } else if (!font(pixelSize(24), true)) {
    error_ = "font \"" + boldPath_ + "\": " + TTF_GetError();
  }
}

TtfMeasurer::~TtfMeasurer() {
  for (auto& [key, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttfStarted_) TTF_Quit();
}

int TtfMeasurer::pixelSize(double size) {
  return static_cast<int>(std::clamp(std::lround(size), 1L, 2048L));
}

TTF_Font* TtfMeasurer::font(int px, bool bold) {
  auto key = std::make_pair(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  // A bold text takes the bold file when there is one, else the regular font emboldened.
  bool ownBold = bold && !boldData_.empty();
  const std::vector<char>& data = ownBold ? boldData_ : data_;
  if (!data.empty()) {
    // The font reads from the bytes kept in data_ or boldData_; closing it frees the RWops.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
    if (f && bold && !ownBold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  }
  fonts_.emplace(key, f);
  return f;
}

int TtfMeasurer::lineWidth(TTF_Font* font, std::string_view line) {
  if (!font || line.empty()) return 0;
  std::string s(line);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

void TtfMeasurer::measure(const std::string& text, double size, bool bold, double wrapWidth,
                          double& w, double& h) {
  int px = pixelSize(size);
  TTF_Font* f = font(px, bold);
  std::vector<Line> lines;
  layout(text, size, bold, wrapWidth, lines);
  if (!f) {
    std::size_t widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.length);
    w = wrapWidth > 0 ? wrapWidth : size * 0.9 * static_cast<double>(widest) / 3.0;
    h = size * 1.3 * static_cast<double>(lines.size());
    return;
  }
  double toUnits = size / px;
  int widest = 0;
  for (const Line& l : lines)
    widest = std::max(widest, lineWidth(f, std::string_view(text).substr(l.begin, l.length)));
  w = wrapWidth > 0 ? wrapWidth : widest * toUnits;
  h = static_cast<double>(lines.size()) * TTF_FontLineSkip(f) * toUnits;
}

void TtfMeasurer::layout(std::string_view text, double size, bool bold, double wrapWidth,
                         std::vector<Line>& lines) {
  lines.clear();
  int px = pixelSize(size);
  TTF_Font* f = wrapWidth > 0 ? font(px, bold) : nullptr;
  double limit = wrapWidth * px / size;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (end > start && text[end - 1] == '\r') --end;
    if (f)
      wrapParagraph(f, text, start, end, limit, lines);
    else
      lines.push_back({start, end - start});
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

void TtfMeasurer::wrapParagraph(TTF_Font* f, std::string_view text, std::size_t begin,
                                std::size_t end, double limit, std::vector<Line>& lines) {
  // Widths are whole pixels; half a pixel of slack keeps a text measured without wrapping from
  // breaking when it is laid out again in its own width.
  limit += 0.5;
  auto fits = [&](std::size_t from, std::size_t to) {
    return lineWidth(f, text.substr(from, trimEnd(text, from, to) - from)) <= limit;
  };
  std::size_t ls = begin;
  for (;;) {
    if (fits(ls, end)) {
      lines.push_back({ls, trimEnd(text, ls, end) - ls});
      return;
    }
    // The last break that still fits; widths only grow along the line.
    std::size_t best = std::string_view::npos, len = 0;
    char32_t prev = decode(text, ls, len);
    for (std::size_t i = ls + len; i < end; i += len) {
      char32_t c = decode(text, i, len);
      if (canBreak(prev, c)) {
        if (!fits(ls, i)) break;
        best = i;
      }
      prev = c;
    }
    if (best == std::string_view::npos) {
      // A word wider than the line (which the content check refuses in the game's own texts):
      // rather than run past its box, it breaks at the last character that fits (at least one).
      decode(text, ls, len);
      best = ls + len;
      for (std::size_t i = best; i < end; i += len) {
        decode(text, i, len);
        if (!fits(ls, i + len)) break;
        best = i + len;
      }
    }
    lines.push_back({ls, trimEnd(text, ls, best) - ls});
    ls = best;
    while (ls < end && spaceAt(text, ls) > 0) ls += spaceAt(text, ls);
    if (ls >= end) return;
  }
}

std::string TtfMeasurer::brokenWord(const std::string& text, double size, bool bold,
                                    double wrapWidth) {
  if (wrapWidth <= 0) return {};
  std::vector<Line> lines;
  layout(text, size, bold, wrapWidth, lines);
  // A break between words leaves the spaces (or the newline) between two lines; one inside a
  // word leaves nothing.
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::size_t at = lines[k - 1].begin + lines[k - 1].length;
    if (at != lines[k].begin) continue;
    // The word runs from the last space of the upper line to the next space or line end.
    auto gap = [&](std::size_t i) {
      return text[i] == '\n' || text[i] == '\r' ? std::size_t{1} : spaceAt(text, i);
    };
    std::size_t from = lines[k - 1].begin, to = at;
    for (std::size_t i = from; i < at; ++i)
      if (std::size_t n = gap(i)) from = i + n;
    while (to < text.size() && gap(to) == 0) ++to;
    return text.substr(from, to - from);
  }
  return {};
}

}  // namespace pel
