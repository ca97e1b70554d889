/*
 * Test doubles that record what they are given, so that a test can look at it afterwards. Posted
 * events pile up in call order and none is handed to its source, so a service under test sees no
 * reaction from the sink. The canvas gathers drawn texts and filled boxes until clear() empties
 * it, which a test does between two draws to see the second alone.
 */
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/Canvas.h"
#include "runtime/Services.h"

namespace pel::test {

// Keeps what the services post, in order, instead of delivering it.
class FakeSink : public EventSink {
 public:
  struct Posted {
    EventSource* src;
    Event ev;
  };
  void post(EventSource* src, Event ev) override { posted.push_back({src, std::move(ev)}); }
  void forget(EventSource* src) override { forgotten.push_back(src); }

  std::size_t count(EventKind kind) const {
    return static_cast<std::size_t>(std::count_if(
        posted.begin(), posted.end(), [&](const Posted& p) { return p.ev.kind == kind; }));
  }

  std::vector<Posted> posted;
  std::vector<EventSource*> forgotten;
};

// Keeps the texts an overlay draws, as overlay texts or as text graphics.
class TextCanvas : public Canvas {
 public:
  TextCanvas(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  Affine stageToScreen() const override { return toScreen; }
  void drawGraphic(const Graphic& g, const Affine&, double) override {
    if (g.kind == Graphic::Kind::Text) texts.push_back(g.text);
  }
  void fillRect(const Rect& r, Rgba) override { rects.push_back(r); }
  void drawText(std::string_view text, double, double, double, Rgba, bool) override {
    texts.emplace_back(text);
  }
  bool hasText(std::string_view t) const {
    // Compares whole texts, not parts: after drawing "unit-b 5" alone, hasText("5") is false.
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  }
  void clear() {
    texts.clear();
    rects.clear();
  }

  Affine toScreen;
  std::vector<std::string> texts;
  std::vector<Rect> rects;

 private:
  int w_, h_;
};

}  // namespace pel::test
