#include "ItemKinds.h"

#include <algorithm>

namespace pel {

namespace {

using Op = Step::Op;

Step frame(std::string target, int f) {
  return Step{Op::Frame, std::move(target), f};
}
Step set(std::string field, int v = 1) {
  return Step{Op::Set, std::move(field), v};
}
Branch always(std::vector<Step> steps) {
  return Branch{{}, std::move(steps)};
}

ItemKind kind(std::string name, int picture, std::vector<ItemTarget> targets, bool kept = false,
              std::string testGate = {}) {
  return ItemKind{std::move(name), picture, std::move(targets), kept, std::move(testGate)};
}

std::vector<ItemKind> makeKinds() {
  std::vector<ItemKind> k;
  // Stage 2: the seat item; the first seat it lies on takes it.
  k.push_back(kind("amc", 1,
                   {{"dBox.hMc", {}, {always({frame("dBox", 2), set("bflag")})}},
                    {"dBox2.hMc", {}, {always({frame("dBox2", 2), set("cflag")})}}}));
  // Stage 3: bmc is tested only once cmc lies on `kishi` (aflag).
  k.push_back(kind("bmc", 2, {{"kishi.hMc", {}, {always({frame("kishi", 4), set("bflag")})}}},
                   false, "aflag"));
  k.push_back(kind("cmc", 3, {{"kishi.hMc", {}, {always({frame("kishi", 2), set("aflag")})}}}));
  return k;
}

}  // namespace

const std::vector<ItemKind>& itemKinds() {
  static const std::vector<ItemKind> kinds = makeKinds();
  return kinds;
}

const ItemKind* findItemKind(std::string_view name) {
  const auto& ks = itemKinds();
  auto it = std::find_if(ks.begin(), ks.end(), [&](const ItemKind& k) { return k.name == name; });
  return it == ks.end() ? nullptr : &*it;
}

}  // namespace pel
