#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class WebView;

// `cm`: the cross-promotion window of the title screen. It opens by itself on the first visit
// of "home" after each launch (root field `opf`) with the maker's page in a web view; once that
// page has loaded, every link followed in it is opened outside the app instead. Frame 1 closed,
// frame 2 open with its close button `cmwind_btn`.
class PromoWindow : public Clip {
 public:
  explicit PromoWindow(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  WebView* cm1 = nullptr;  // only while the window is open and the page lives
  std::string cm1_URL;

  // Where the page sits, in stage units.
  static constexpr double kViewX = 52, kViewY = 390, kViewW = 540, kViewH = 450;

 private:
  void frame1();
  void frame2();
  void onComplete9();
  void update9(const Event& ev);
  void onError9();
  void Click_cmw();
  void disposeView();
};

}  // namespace pel
