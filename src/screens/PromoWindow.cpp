/*
 * Opens by itself when frame 1 finds the root's `opf` set, and clears it so that later visits stay
 * closed. Frame 2 creates the web view and loads the page. A load error and the close button both
 * end in disposeView(), but only the button also returns the window to frame 1.
 */
#include "PromoWindow.h"

#include "Links.h"
#include "frame/Common.h"
#include "frame/RootTimeline.h"

namespace pel {

PromoWindow::PromoWindow(const ClipInit& init) : Clip(init) {
  script(1, &PromoWindow::frame1);
  script(2, &PromoWindow::frame2);
}

void PromoWindow::frame1() {
  stop();
  auto* top = dynamic_cast<RootTimeline*>(root());
  if (top && top->opf) {
    top->opf = false;
    gotoAndStop(2);
  }
}

void PromoWindow::frame2() {
  stop();
  WebViewService* web = services(*this).web;
  if (web && web->supported()) {
    cm1 = web->create(this);
    if (cm1) {
      cm1_URL = promoAddress(settings(*this), isIosDevice(*this), services(*this).clock->nowMs());
      cm1->setViewport(Rect::of(kViewX, kViewY, kViewW, kViewH));
      on(cm1, EventKind::WebError, &PromoWindow::onError9);
      cm1->load(cm1_URL);
      on(cm1, EventKind::WebComplete, &PromoWindow::onComplete9);
    }
  }
  on(child("cmwind_btn"), EventKind::Click, &PromoWindow::Click_cmw);
}

void PromoWindow::onComplete9() {
  // Armed only after the page has loaded, because update9() cancels every location change it hears
  // of and sends the address to the browser.
  on(cm1, EventKind::WebLocationChanging, &PromoWindow::update9);
}

void PromoWindow::update9(const Event& ev) {
  ev.preventDefault();
  services(*this).browser->open(ev.url, "");
}

void PromoWindow::onError9() {
  disposeView();
}

void PromoWindow::Click_cmw() {
  Clip* btn = child("cmwind_btn");
  if (btn) btn->gotoAndPlay("off");
  disposeView();
  off(btn, EventKind::Click, &PromoWindow::Click_cmw);
  gotoAndStop(1);
}

void PromoWindow::disposeView() {
  // After a load error the view is already gone, so the close button's later call ends here.
  if (!cm1) return;
  cm1->setViewport(Rect{});
  services(*this).web->dispose(cm1);
  cm1 = nullptr;
}

bool PromoWindow::field(std::string_view name, std::string& out) const {
  if (name == "cm1_URL") {
    out = cm1_URL;
    return true;
  }
  if (name == "cm1") {
    out = cm1 ? "open" : "none";
    return true;
  }
  return false;
}

}  // namespace pel
