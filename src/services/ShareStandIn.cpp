#include "services/ShareStandIn.h"

#include <algorithm>

#include "runtime/Canvas.h"

namespace pel {

void ShareStandIn::shareMessage(std::string_view subject, std::string_view text, bool option1,
                                int option2, int option3) {
  subject_ = std::string(subject);
  text_ = std::string(text);
  option1_ = option1;
  option2_ = option2;
  option3_ = option3;
  ++count_;
  showing_ = true;
  pressed_ = Button::None;
}

void ShareStandIn::answer(bool shared) {
  // Gives one result per opening; an answer with no sheet open posts nothing and leaves
  // lastShared_ alone.
  if (!showing_) return;
  showing_ = false;
  lastShared_ = shared;
  Event ev;
  ev.kind = EventKind::ShareResult;
  sink_.post(this, ev);
}

void ShareStandIn::setScreenSize(int w, int h) {
  screenW_ = std::max(0, w);
  screenH_ = std::max(0, h);
}

// A bottom sheet as the system draws one, in units of a 640-wide phone screen: a handle, the
// subject, the message in a card (wrapped, up to three lines), then キャンセル and 共有.
ShareStandIn::Layout ShareStandIn::layout() const {
  // On a 640 by 1138 screen the unit is 1: the sheet starts at y 578, the card spans 708 to 876,
  // and the buttons, each 268 wide, span 924 to 1020.
  double u = unit();
  double w = screenW_, h = 560 * u;
  Layout l;
  l.box = Rect::of(0, screenH_ - h, w, h);
  double pad = 40 * u;
  l.message = Rect::of(pad, l.box.y + 130 * u, w - 2 * pad, kMessageLines * 40 * u + 48 * u);
  double gap = 24 * u, bh = 96 * u, bw = (w - 2 * pad - gap) / 2;
  double by = l.message.bottom() + 48 * u;
  l.cancel = Rect::of(pad, by, bw, bh);
  l.share = Rect::of(pad + bw + gap, by, bw, bh);
  return l;
}

double ShareStandIn::unit() const {
  // The smaller ratio wins, so a wide 1280 by 1138 screen still gets 1. The floor of 0.25 keeps
  // sizes above zero before a screen size is known.
  return std::max(0.25, std::min(screenW_ / 640.0, screenH_ / 1138.0));
}

void ShareStandIn::draw(Canvas& canvas) {
  // Falls back to the canvas size only while no size is set; later changes must come through
  // setScreenSize.
  if (screenW_ == 0 && screenH_ == 0) setScreenSize(canvas.width(), canvas.height());
  if (!showing_) return;
  using Align = OverlayPainter::Align;
  double u = unit();
  paint_.begin(canvas);
  paint_.box(Rect::of(0, 0, screenW_, screenH_), 0, 0x00000066);
  Layout l = layout();
  // The sheet's lower corners lie below the screen's edge.
  paint_.box(Rect::of(l.box.x, l.box.y, l.box.w, l.box.h + 40 * u), 28 * u, 0xffffffff);
  paint_.box(Rect::of(screenW_ / 2 - 36 * u, l.box.y + 16 * u, 72 * u, 8 * u), 4 * u, 0xc4c7c5ff);
  paint_.text("共有", l.message.x, l.box.y + 44 * u, l.message.w, 34 * u, 0x1f1f1fff, true,
              Align::Center);
  paint_.box(l.message, 20 * u, 0xf1f3f4ff);
  double inner = 24 * u;
  paint_.text(subject_, l.message.x + inner, l.message.y + inner - 4 * u, l.message.w - 2 * inner,
              26 * u, 0x1f1f1fff, true);
  paint_.text(text_, l.message.x + inner, l.message.y + inner + 36 * u, l.message.w - 2 * inner,
              26 * u, 0x444746ff);
  paint_.box(l.cancel, l.cancel.h / 2, 0xffffffff, 0x747775ff, std::max(1.0, 2 * u));
  paint_.text("キャンセル", l.cancel.x, l.cancel.y + l.cancel.h * 0.3, l.cancel.w, 30 * u,
              0x0b57d0ff, true, Align::Center);
  paint_.box(l.share, l.share.h / 2, 0x0b57d0ff);
  paint_.text("共有", l.share.x, l.share.y + l.share.h * 0.3, l.share.w, 30 * u, 0xffffffff, true,
              Align::Center);
}

ShareStandIn::Button ShareStandIn::buttonAt(double sx, double sy) const {
  Layout l = layout();
  if (l.share.contains(sx, sy)) return Button::Share;
  if (l.cancel.contains(sx, sy)) return Button::Cancel;
  return Button::None;
}

// A button answers a tap that went down and up on it while the sheet showed; the lift of a
// touch that began before the sheet came up does nothing.
bool ShareStandIn::pointer(Phase phase, double sx, double sy) {
  if (!showing_) return false;
  if (phase == Phase::Down) {
    pressed_ = buttonAt(sx, sy);
  } else if (phase == Phase::Up) {
    Button b = pressed_ == buttonAt(sx, sy) ? pressed_ : Button::None;
    pressed_ = Button::None;
    if (b != Button::None) answer(b == Button::Share);
  }
  return true;
}

}  // namespace pel
