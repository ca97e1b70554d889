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
}

void ShareStandIn::answer(bool shared) {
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

ShareStandIn::Layout ShareStandIn::layout() const {
  double w = std::max(200.0, screenW_ * 0.8), h = std::max(160.0, screenH_ * 0.3);
  Layout l;
  l.box = Rect::of((screenW_ - w) / 2, (screenH_ - h) / 2, w, h);
  double bh = h * 0.22, bw = w * 0.4, by = l.box.bottom() - bh - h * 0.08;
  l.share = Rect::of(l.box.x + w * 0.07, by, bw, bh);
  l.cancel = Rect::of(l.box.right() - w * 0.07 - bw, by, bw, bh);
  return l;
}

void ShareStandIn::draw(Canvas& canvas) {
  if (screenW_ == 0 && screenH_ == 0) setScreenSize(canvas.width(), canvas.height());
  if (!showing_) return;
  canvas.fillRect(Rect::of(0, 0, screenW_, screenH_), 0x00000080);
  Layout l = layout();
  canvas.fillRect(l.box, 0xf4f4f4ff);
  double text = std::max(12.0, l.box.h * 0.09);
  canvas.drawText(subject_, l.box.x + 12, l.box.y + 10, text, 0x222222ff, false);
  canvas.drawText(text_, l.box.x + 12, l.box.y + 14 + text * 1.4, text * 0.85, 0x444444ff, false);
  for (const auto& [r, label] : {std::pair{l.share, "共有"}, std::pair{l.cancel, "キャンセル"}}) {
    canvas.fillRect(r, 0xd0d4dcff);
    canvas.drawText(label, r.centerX(), r.y + r.h * 0.2, r.h * 0.55, 0x222222ff, true);
  }
}

bool ShareStandIn::pointer(Phase phase, double sx, double sy) {
  if (!showing_) return false;
  if (phase == Phase::Up) {
    Layout l = layout();
    if (l.share.contains(sx, sy)) {
      answer(true);
    } else if (l.cancel.contains(sx, sy)) {
      answer(false);
    }
  }
  return true;
}

}  // namespace pel
