#include "services/WebViewStandIn.h"

#include <algorithm>

#include "runtime/Canvas.h"

namespace pel {

// ---- one view

void StandInWebView::load(std::string_view url) {
  url_ = std::string(url);
  state_ = State::Loading;
  loadLeft_ = kLoadFrames;
}

void StandInWebView::finish(bool ok) {
  if (state_ != State::Loading) return;
  loadLeft_ = -1;
  state_ = ok ? State::Loaded : State::Failed;
  Event ev;
  ev.kind = ok ? EventKind::WebComplete : EventKind::WebError;
  ev.url = url_;
  service_.sink().post(this, ev);
}

void StandInWebView::navigate(std::string url) {
  Navigation n;
  n.url = std::move(url);
  n.cancel = std::make_shared<bool>(false);
  lastCancel_ = n.cancel;
  flags_.push_back(n.cancel);
  Event ev;
  ev.kind = EventKind::WebLocationChanging;
  ev.url = n.url;
  // The flag outlives the event: it is owned by the view, and the queued events of a disposed
  // view are dropped with it.
  ev.cancel = n.cancel.get();
  pending_.push_back(std::move(n));
  service_.sink().post(this, ev);
}

void StandInWebView::onFrame() {
  if (loadLeft_ > 0 && --loadLeft_ == 0)
    finish(service_.settings().webview.simulate == Settings::WebSimulate::Complete);
  // Events are delivered after the frame tick, so a change raised at any moment of a frame
  // has met its listeners by the second tick after it.
  std::vector<Navigation> settled;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (++it->frames >= 2) {
      settled.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (const Navigation& n : settled)
    if (!*n.cancel) load(n.url);
}

// ---- the service

WebViewStandIn::WebViewStandIn(EventSink& sink, const Settings& settings, Log* log)
    : sink_(sink), settings_(settings), log_(log) {}

WebViewStandIn::~WebViewStandIn() = default;

WebView* WebViewStandIn::create(Clip* owner) {
  views_.push_back(std::make_unique<StandInWebView>(*this, owner));
  return views_.back().get();
}

void WebViewStandIn::dispose(WebView* view) {
  auto it =
      std::find_if(views_.begin(), views_.end(), [&](const auto& v) { return v.get() == view; });
  if (it == views_.end()) {
    if (log_ && view) log_->warn("web view: dispose of a view that is not open");
    return;
  }
  if (pressedLink_ == it->get()) pressedLink_ = nullptr;
  sink_.forget(view);
  views_.erase(it);
}

void WebViewStandIn::ownerRemoved(Clip* owner) {
  std::vector<WebView*> gone;
  for (const auto& v : views_)
    if (v->owner() == owner) gone.push_back(v.get());
  for (WebView* v : gone) dispose(v);
}

void WebViewStandIn::onFrame() {
  for (const auto& v : views_) v->onFrame();
}

StandInWebView* WebViewStandIn::current() {
  return views_.empty() ? nullptr : views_.back().get();
}

void WebViewStandIn::complete() {
  if (auto* v = current()) v->finish(true);
}

void WebViewStandIn::error() {
  if (auto* v = current()) v->finish(false);
}

void WebViewStandIn::navigate(std::string url) {
  if (auto* v = current()) v->navigate(std::move(url));
}

void WebViewStandIn::draw(Canvas& canvas) {
  Affine toScreen = canvas.stageToScreen();
  for (const auto& v : views_) {
    const Rect& vp = v->viewport();
    if (vp.empty || vp.w <= 0 || vp.h <= 0) {
      v->setScreenRect(Rect{});
      v->linkRect() = Rect{};
      continue;
    }
    Rect r = toScreen.mapRect(vp.x, vp.y, vp.w, vp.h);
    v->setScreenRect(r);
    canvas.fillRect(r, 0x8a8a8aff);
    canvas.fillRect(Rect::of(r.x + 1, r.y + 1, r.w - 2, r.h - 2), 0xffffffff);
    double small = std::clamp(r.h * 0.04, 10.0, 16.0);
    canvas.drawText(v->url(), r.x + 6, r.y + 4, small, 0x666666ff, false);
    double mid = std::clamp(r.h * 0.06, 12.0, 28.0);
    const char* label = nullptr;
    switch (v->state()) {
      case StandInWebView::State::Blank:
        break;
      case StandInWebView::State::Loading:
        label = "読み込み中…";
        break;
      case StandInWebView::State::Failed:
        label = "ページを表示できません";
        break;
      case StandInWebView::State::Loaded:
        label = "（ページ）";
        break;
    }
    if (label) canvas.drawText(label, r.centerX(), r.centerY() - mid, mid, 0x333333ff, true);
    v->linkRect() = Rect{};
    if (v->state() == StandInWebView::State::Loaded) {
      double lw = mid * 8, lh = mid * 1.6;
      Rect link = Rect::of(r.centerX() - lw / 2, r.centerY() + mid * 0.5, lw, lh);
      v->linkRect() = link;
      canvas.drawText("詳しくはこちら", link.centerX(), link.y + lh * 0.2, mid, 0x1a4fd6ff, true);
      canvas.fillRect(
          Rect::of(link.centerX() - mid * 3.5, link.y + lh * 0.2 + mid * 1.1, mid * 7, 1),
          0x1a4fd6ff);
    }
  }
}

bool WebViewStandIn::pointer(Phase phase, double sx, double sy) {
  // The newest view is on top.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    StandInWebView* v = it->get();
    if (!v->screenRect().contains(sx, sy)) continue;
    bool onLink = v->linkRect().contains(sx, sy);
    if (phase == Phase::Down) pressedLink_ = onLink ? v : nullptr;
    if (phase == Phase::Up) {
      if (onLink && pressedLink_ == v) v->navigate(settings_.web.makerHost + "/ad/more.html");
      pressedLink_ = nullptr;
    }
    return true;
  }
  if (phase == Phase::Up) pressedLink_ = nullptr;
  return false;
}

}  // namespace pel
