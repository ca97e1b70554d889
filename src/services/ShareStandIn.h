#pragma once

#include <string>

#include "runtime/Geometry.h"
#include "runtime/Services.h"
#include "services/OverlayPainter.h"

namespace pel {

// The share sheet of the desktop and headless builds: a plain system bottom sheet with the
// subject and the message and two buttons, "キャンセル" and "共有". Either one closes it and
// raises ShareResult.
class ShareStandIn : public ShareService, public Overlay {
 public:
  explicit ShareStandIn(EventSink& sink) : sink_(sink) {}

  void shareMessage(std::string_view subject, std::string_view text, bool option1, int option2,
                    int option3) override;

  void draw(Canvas& canvas) override;
  // While the dialog shows it takes every touch.
  bool pointer(Phase phase, double sx, double sy) override;

  void setScreenSize(int w, int h);

  // For the test driver.
  bool dialogShowing() const { return showing_; }
  void answer(bool shared);
  const std::string& lastSubject() const { return subject_; }
  const std::string& lastText() const { return text_; }
  bool lastOption1() const { return option1_; }
  int lastOption2() const { return option2_; }
  int lastOption3() const { return option3_; }
  int shareCount() const { return count_; }
  // The last answer given: true for "共有".
  bool lastShared() const { return lastShared_; }

 private:
  struct Layout {
    Rect box, message, share, cancel;
  };
  static constexpr int kMessageLines = 3;
  enum class Button { None, Share, Cancel };
  Layout layout() const;
  Button buttonAt(double sx, double sy) const;
  double unit() const;  // screen pixels per unit of a 640-unit-wide screen

  OverlayPainter paint_;
  EventSink& sink_;
  int screenW_ = 0, screenH_ = 0;
  bool showing_ = false;
  Button pressed_ = Button::None;  // the button the touch now down went down on
  std::string subject_, text_;
  bool option1_ = false;
  int option2_ = 0, option3_ = 0;
  int count_ = 0;
  bool lastShared_ = false;
};

}  // namespace pel
