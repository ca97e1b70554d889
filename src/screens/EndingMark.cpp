/*
 * Chooses the frame from the saved `endf` value: frame 1 opens the record, keeps the value in
 * `flag`, which field() reports, and moves on to frame 2 when it is true.
 */
#include "EndingMark.h"

#include "frame/Common.h"

namespace pel {

EndingMark::EndingMark(const ClipInit& init) : Clip(init) {
  script(1, &EndingMark::frame1);
  script(2, &EndingMark::frame2);
}

void EndingMark::frame1() {
  stop();
  appid = applicationId(*this);
  so = &openSave(*this);
  flag = so->getBool("endf");
  if (flag) gotoAndStop(2);
}

void EndingMark::frame2() {
  stop();
}

bool EndingMark::field(std::string_view name, std::string& out) const {
  if (name == "flag") return reportField(out, flag);
  return false;
}

}  // namespace pel
