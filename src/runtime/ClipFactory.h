#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Clip.h"

namespace pel {

// Behaviour classes by the name that the content's "code" field gives them.
class ClipFactory {
 public:
  using Make = std::function<std::unique_ptr<Clip>(const ClipInit&)>;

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

 private:
  std::map<std::string, Make, std::less<>> makers_;
};

}  // namespace pel
