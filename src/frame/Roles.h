#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Steps.h"
#include "runtime/ClipFactory.h"

namespace pel {

struct Content;
class Runtime;

// What loading needs to know of a behaviour class to check the params that name it.
struct RoleInfo {
  bool scene = false;            // a stage's scene: paths of the clips inside start from it
  bool item = false;             // an item class: it needs a row in the item table
  std::vector<std::string> ops;  // a scene's operations besides Reset, btnOn, btnOff, merges

  static RoleInfo sceneRole(std::vector<std::string> ops = {}) {
    RoleInfo i;
    i.scene = true;
    i.ops = std::move(ops);
    return i;
  }
  static RoleInfo itemRole() {
    RoleInfo i;
    i.item = true;
    return i;
  }
};
void noteRole(const std::string& code, RoleInfo info);
const RoleInfo* roleInfo(const std::string& code);

// Reads one clip's params at load, against the content: the names, frames and labels that its
// steps use must exist in the clips they name.
class ContentReader : public ParamReader {
 public:
  // `self`: the clip class whose params are read; `above`: the classes that hold it, nearest
  // first; `scene`: the scene the paths start from (found in `above` when null).
  ContentReader(const Content& content, const ClipDef* self, std::vector<const ClipDef*> above,
                const ClipDef* scene = nullptr, const nlohmann::json* sceneParams = nullptr);
  void forbidTouches() { touches_ = false; }

  std::optional<std::string> target(const std::string& t, const FrameRef* f) override;
  std::optional<std::string> selfFrame(const FrameRef& f) override;
  std::optional<std::string> selfChild(const std::string& name) override;
  std::optional<std::string> sound(const std::string& name) override;
  std::optional<std::string> item(const std::string& kind) override;
  std::optional<std::string> op(const std::string& name) override;
  std::optional<std::string> field(const std::string& name, FieldType want) override;
  bool touchesAllowed() const override { return touches_; }

 private:
  const Content& content_;
  const ClipDef* self_;
  std::vector<const ClipDef*> above_;
  const ClipDef* scene_;
  const nlohmann::json* sceneParams_;
  bool touches_ = true;
};

// The reader used while the game runs: every name is taken as it is; what is not well formed
// is left out with one warning naming the clip.
class RunReader : public ParamReader {
 public:
  RunReader(const Runtime& rt, std::string className) : rt_(rt), class_(std::move(className)) {}
  ~RunReader() override;

 private:
  const Runtime& rt_;
  std::string class_;
};

// A behaviour's params as it reads them when one of its clips is made.
template <class T>
auto readInit(const ClipInit& init) {
  RunReader r(*init.rt, init.def->name);
  ParamSet p(init.params, r);
  return T::readParams(p);
}

// Registers behaviour T under `code`: its params are read by T::readParams(ParamSet&), at load
// against the content (each placement, with the span's params) and again when a clip is made.
std::optional<CheckFailure> checkRole(const ParamSite& site,
                                      const std::function<void(ParamSet&)>& read);
template <class T>
void addRole(ClipFactory& f, const std::string& code, RoleInfo info = {}) {
  f.add<T>(code);
  noteRole(code, std::move(info));
  f.checkParams(code, [](const ParamSite& s) {
    return checkRole(s, [](ParamSet& p) { (void)T::readParams(p); });
  });
}

}  // namespace pel
