/*
 * Folds three scene flags into one frame of a child clip. Each entry into frame 2 takes fresh
 * copies of the flags, looks up their combination with comboFrame() and sends the clip back to
 * frame 1. readParams() checks the child's highest frame and the flag names beforehand, failing
 * with the reason.
 */
#include "ComboDisplay.h"

#include "frame/Common.h"
#include "frame/SceneContract.h"

namespace pel {

namespace {
constexpr const char* kShow = "k";
constexpr int kLastCombo = 8;
}  // namespace

ComboDisplay::Config ComboDisplay::readParams(ParamSet& p) {
  const FrameRef lastCombo{kLastCombo, ""};
  if (auto why = p.reader().target(std::string("self.") + kShow, &lastCombo))
    p.reader().fail(kShow, *why);
  for (const char* flag : {"aflag", "bflag", "cflag"})
    if (auto why = p.reader().field(flag, FieldType::Flag)) p.reader().fail(flag, *why);
  return Config{readAt(p)};
}

ComboDisplay::ComboDisplay(const ClipInit& init)
    : RoleClip(init), cfg_(readInit<ComboDisplay>(init)) {
  watch(1);
  watch(2);
  useAt(cfg_.at);
}

int ComboDisplay::comboFrame(bool a, bool b, bool c) {
  // The cases in the order the cake tests them.
  struct Case {
    bool a, b, c;
    int frame;
  };
  static constexpr Case kCases[] = {
      {true, false, false, 2}, {true, true, false, 3},  {true, false, true, 5},
      {false, false, true, 4}, {false, true, false, 7}, {false, true, true, 6},
      {true, true, true, 8},
  };
  // Matches all three flags exactly: a and c set with b clear gives 5, while all three set gives
  // 8.
  for (const Case& k : kCases)
    if (k.a == a && k.b == b && k.c == c) return k.frame;
  return 0;
}

// Reports the copies from the last frame 2 entry, not the scene's present values.
bool ComboDisplay::field(std::string_view name, std::string& out) const {
  if (name == "aflag") return reportField(out, aflag);
  if (name == "bflag") return reportField(out, bflag);
  if (name == "cflag") return reportField(out, cflag);
  return Clip::field(name, out);
}

void ComboDisplay::entered(int frame) {
  stop();
  if (frame != 2) return;
  parentObject = scene();
  // Without a scene the clip stays stopped on frame 2, its flags unchanged.
  if (!parentObject) return;
  aflag = parentObject->flag("aflag");
  bflag = parentObject->flag("bflag");
  cflag = parentObject->flag("cflag");
  if (int show = comboFrame(aflag, bflag, cflag))
    if (Clip* k = child(kShow)) k->gotoAndStop(show);
  gotoAndStop(1);
}

}  // namespace pel
