#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/Geometry.h"
#include "runtime/Services.h"
#include "services/OverlayPainter.h"
#include "services/Settings.h"

namespace pel {

class WebViewStandIn;

// One embedded page of the stand-in: in its viewport, a notice page with a picture, a title,
// a line of text and a link once loaded, and the state of the page before. A load ends about 15
// frames later with WebComplete or WebError, as the settings' `webview.simulate` says.
class StandInWebView : public WebView {
 public:
  enum class State { Blank, Loading, Loaded, Failed };

  StandInWebView(WebViewStandIn& service, Clip* owner) : service_(service), owner_(owner) {}

  void setViewport(const Rect& stageRect) override { viewport_ = stageRect; }
  void load(std::string_view url) override;
  const std::string& url() const override { return url_; }

  Clip* owner() const { return owner_; }
  const Rect& viewport() const { return viewport_; }
  State state() const { return state_; }
  // Finishes the page now (the driver's complete / error).
  void finish(bool ok);
  // The page asks to go to another address: WebLocationChanging is raised, and unless a
  // listener cancels it the view goes there.
  void navigate(std::string url);
  // Whether the listeners cancelled the latest location change (read live: it is delivered
  // after this call returns).
  bool lastNavigationCancelled() const { return lastCancel_ && *lastCancel_; }
  // Location changes raised and not yet settled.
  std::size_t pendingNavigations() const { return pending_.size(); }

  void onFrame();
  // The viewport in screen pixels as last drawn (empty before the first draw).
  const Rect& screenRect() const { return screenRect_; }
  void setScreenRect(const Rect& r) { screenRect_ = r; }
  Rect& linkRect() { return linkRect_; }

 private:
  static constexpr int kLoadFrames = 15;
  struct Navigation {
    std::string url;
    std::shared_ptr<bool> cancel;
    int frames = 0;  // frame ticks since it was raised
  };

  WebViewStandIn& service_;
  Clip* owner_;
  Rect viewport_;
  Rect screenRect_, linkRect_;
  std::string url_;
  State state_ = State::Blank;
  int loadLeft_ = -1;
  std::vector<Navigation> pending_;
  std::shared_ptr<bool> lastCancel_;
  // Every cancel flag handed out lives as long as the view, so no late delivery can reach a
  // freed one.
  std::vector<std::shared_ptr<bool>> flags_;
};

// Web views of the desktop and headless builds: no network, just a stand-in page.
class WebViewStandIn : public WebViewService, public Overlay, public FrameClient {
 public:
  WebViewStandIn(EventSink& sink, const Settings& settings, Log* log);
  ~WebViewStandIn() override;

  bool supported() const override { return true; }
  WebView* create(Clip* owner) override;
  void dispose(WebView* view) override;
  void ownerRemoved(Clip* owner) override;

  void draw(Canvas& canvas) override;
  bool pointer(Phase phase, double sx, double sy) override;
  void onFrame() override;

  // For the test driver: the newest view still open, and what happens to it.
  StandInWebView* current();
  void complete();
  void error();
  void navigate(std::string url);
  std::size_t viewCount() const { return views_.size(); }
  // Addresses that a page asked to go to and the view refused (not http or https).
  const std::vector<std::string>& refusedAddresses() const { return refused_; }
  void refused(const std::string& url);

  EventSink& sink() { return sink_; }
  const Settings& settings() const { return settings_; }

 private:
  void drawPage(StandInWebView& v, const Rect& r);

  EventSink& sink_;
  const Settings& settings_;
  Log* log_;
  OverlayPainter paint_;
  std::vector<std::unique_ptr<StandInWebView>> views_;
  StandInWebView* pressedLink_ = nullptr;
  std::vector<std::string> refused_;
};

}  // namespace pel
