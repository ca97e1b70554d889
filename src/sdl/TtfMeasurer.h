#pragma once

#include <SDL_ttf.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Content.h"

namespace pel {

// Measures and lays out texts in the game's font. One font file serves every size, and a
// second one the bold texts (without it, bold texts are the regular font emboldened); each
// size and weight is opened once and kept. Sizes are in points, and a point is one stage unit at
// scale 1, so a measured box is in the same units as the size.
class TtfMeasurer : public TextMeasurer {
 public:
  // The font files are read once; error() says why when one cannot be used.
  explicit TtfMeasurer(std::string fontPath, std::string boldPath = {});
  ~TtfMeasurer() override;
  TtfMeasurer(const TtfMeasurer&) = delete;
  TtfMeasurer& operator=(const TtfMeasurer&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The box of the laid out text: the widest line (or wrapWidth when > 0) by lines × line skip.
  // Without a usable font the box is estimated.
  void measure(const std::string& text, double size, bool bold, double wrapWidth, double& w,
               double& h) override;

  // One line of a laid out text: a byte range of the text.
  struct Line {
    std::size_t begin = 0, length = 0;
  };
  // Breaks `text` into lines at '\n' and, when wrapWidth > 0, at the space before the word that
  // would pass wrapWidth; a word is never split unless it alone is wider than the line. Breaks
  // are decided at `size`, so a text breaks the same way however large it is drawn.
  void layout(std::string_view text, double size, bool bold, double wrapWidth,
              std::vector<Line>& lines);

  std::string brokenWord(const std::string& text, double size, bool bold,
                         double wrapWidth) override;

  // The font at a whole pixel size; null when the font file is unusable.
  TTF_Font* font(int px, bool bold);
  // The pixel size a text of `size` points is laid out at.
  static int pixelSize(double size);
  // Width in pixels of one line of text in a font.
  static int lineWidth(TTF_Font* font, std::string_view line);

 private:
  void wrapParagraph(TTF_Font* f, std::string_view text, std::size_t begin, std::size_t end,
                     double limit, std::vector<Line>& lines);

  static bool readFile(const std::string& path, std::vector<char>& out);

  std::string path_, boldPath_;
  std::vector<char> data_, boldData_;  // the font files, which every open size reads from
  std::string error_;
  bool ttfStarted_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace pel
