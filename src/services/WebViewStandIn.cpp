#include "services/WebViewStandIn.h"

#include <algorithm>

#include "runtime/Canvas.h"
#include "services/Logs.h"
#include "services/SystemBrowser.h"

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
  // A change nobody cancelled is followed inside the view, as a browser would: http and https
  // addresses only; any other scheme (javascript:, file:, data: ...) goes nowhere.
  for (const Navigation& n : settled) {
    if (*n.cancel) continue;
    if (SystemBrowser::acceptable(n.url)) {
      load(n.url);
    } else {
      service_.refused(n.url);
    }
  }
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

void WebViewStandIn::refused(const std::string& url) {
  refused_.push_back(url);
  if (log_)
    log_->warn("web view: refused to go to \"" + printableText(url) +
               "\" (only http and https addresses open in the view)");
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

// The stand-in page: the maker's notice with a picture, a title, a line of text and a link,
// laid out in units of a 540-wide view.
void WebViewStandIn::drawPage(StandInWebView& v, const Rect& r) {
  using Align = OverlayPainter::Align;
  double k = r.w / 540.0;
  paint_.box(r, 0, 0xffffffff);
  double pad = 24 * k;
  if (v.state() != StandInWebView::State::Loaded) {
    const char* label = v.state() == StandInWebView::State::Loading ? "読み込み中…"
                        : v.state() == StandInWebView::State::Failed ? "ページを表示できません"
                                                                     : nullptr;
    if (label)
      paint_.text(label, r.x, r.centerY() - 14 * k, r.w, 26 * k, 0x80868bff, false, Align::Center);
    return;
  }
  // The picture: a sunny field with the mascot peeking over it.
  Rect pic = Rect::of(r.x + pad, r.y + pad, r.w - 2 * pad, std::min(r.h * 0.42, 230 * k));
  paint_.box(pic, 16 * k, 0x8ccaf2ff);
  double sun = pic.h * 0.3;
  paint_.ellipse(Rect::of(pic.right() - sun * 1.8, pic.y + sun * 0.4, sun, sun), 0xffe07aff);
  double ground = pic.bottom() - pic.h * 0.3;
  double face = pic.h * 0.5, fx = pic.centerX() - face / 2, fy = ground - face * 0.6;
  for (double ex : {0.12, 0.62})
    paint_.ellipse(Rect::of(fx + face * ex, fy - face * 0.08, face * 0.26, face * 0.26), 0xffb38aff,
                   0x4a3728ff, 4 * k);
  paint_.ellipse(Rect::of(fx, fy, face, face), 0xffb38aff, 0x4a3728ff, 4 * k);
  for (double ex : {0.32, 0.6})
    paint_.ellipse(Rect::of(fx + face * ex, fy + face * 0.36, face * 0.09, face * 0.09),
                   0x4a3728ff);
  paint_.box(Rect::of(pic.x, ground, pic.w, pic.bottom() - ground), 16 * k, 0x8ed8b4ff);

  double lw = 300 * k, lh = 64 * k;
  Rect link = Rect::of(r.centerX() - lw / 2, r.bottom() - lh - pad, lw, lh);
  double gap = (link.y - pic.bottom()) / 3;  // title, text and link spread evenly below
  paint_.text("モラくんの あたらしい アプリ", r.x + pad, pic.bottom() + gap - 26 * k, r.w - 2 * pad,
              34 * k, 0x202124ff, true, Align::Center);
  paint_.text("あたらしい なぞが いっぱい！", r.x + pad, pic.bottom() + 2 * gap - 14 * k,
              r.w - 2 * pad, 26 * k, 0x5f6368ff, false, Align::Center);
  v.linkRect() = link;
  paint_.box(link, lh / 2, 0x1a73e8ff);
  paint_.text("詳しくはこちら", link.x, link.y + lh * 0.26, lw, 28 * k, 0xffffffff, true,
              Align::Center);
}

void WebViewStandIn::draw(Canvas& canvas) {
  Affine toScreen = canvas.stageToScreen();
  paint_.begin(canvas);
  for (const auto& v : views_) {
    const Rect& vp = v->viewport();
    v->linkRect() = Rect{};
    if (vp.empty || vp.w <= 0 || vp.h <= 0) {
      v->setScreenRect(Rect{});
      continue;
    }
    Rect r = toScreen.mapRect(vp.x, vp.y, vp.w, vp.h);
    v->setScreenRect(r);
    drawPage(*v, r);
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
