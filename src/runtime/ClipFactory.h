#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Clip.h"

namespace pel {

struct Content;

// One placement of a clip class, as a behaviour's param check sees it at load.
struct ParamSite {
  const Content& content;
  const ClipDef& def;
  const nlohmann::json& params;       // the class's params with the placing span's merged in
  std::vector<const ClipDef*> above;  // the classes that hold it, nearest first; empty: unplaced
};

// What a check refused: `field` is the param path ("at.3[0].frame"), `what` the reason.
struct CheckFailure {
  std::string field;
  std::string what;
};

// A check over the whole content (tables against classes), naming file and place itself.
struct ContentFailure {
  std::string file;
  std::string where;
  std::string what;
};

// Behaviour classes by the name that the content's "code" field gives them, with the checks
// that loading runs on their params.
class ClipFactory {
 public:
  using Make = std::function<std::unique_ptr<Clip>(const ClipInit&)>;
  using ParamCheck = std::function<std::optional<CheckFailure>(const ParamSite&)>;
  using ContentCheck = std::function<std::optional<ContentFailure>(const Content&)>;

  template <class T>
  void add(std::string name) {
    makers_[std::move(name)] = [](const ClipInit& init) { return std::make_unique<T>(init); };
  }
  bool has(std::string_view name) const { return makers_.find(name) != makers_.end(); }
  std::unique_ptr<Clip> make(std::string_view code, const ClipInit& init) const {
    if (code.empty()) return std::make_unique<Clip>(init);
    auto it = makers_.find(code);
    if (it == makers_.end()) return std::make_unique<Clip>(init);
    return it->second(init);
  }

  // The params of every placement of a class run by `code` go through `check` at load.
  void checkParams(std::string code, ParamCheck check) {
    checks_[std::move(code)] = std::move(check);
  }
  const ParamCheck* paramCheck(std::string_view code) const {
    auto it = checks_.find(code);
    return it == checks_.end() ? nullptr : &it->second;
  }
  void checkContent(ContentCheck check) { contentChecks_.push_back(std::move(check)); }
  const std::vector<ContentCheck>& contentChecks() const { return contentChecks_; }

 private:
  std::map<std::string, Make, std::less<>> makers_;
  std::map<std::string, ParamCheck, std::less<>> checks_;
  std::vector<ContentCheck> contentChecks_;
};

}  // namespace pel
