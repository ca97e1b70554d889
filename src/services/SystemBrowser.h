#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "runtime/Services.h"

namespace pel {

// Opens outside addresses with the desktop's browser (xdg-open), or only records them when
// `launch` is false (headless runs and tests). Only well-formed http:// and https:// addresses
// with a host and without a user name are opened; anything else is refused and logged.
class SystemBrowser : public Browser {
 public:
  SystemBrowser(Log* log, bool launch);
  ~SystemBrowser() override;
  SystemBrowser(const SystemBrowser&) = delete;
  SystemBrowser& operator=(const SystemBrowser&) = delete;

  void open(std::string_view url, std::string_view windowName) override;

  static bool acceptable(std::string_view url);
  const std::vector<std::string>& opened() const { return opened_; }
  const std::vector<std::string>& refused() const { return refused_; }

 private:
  void launch(const std::string& url);
  void reap();

  Log* log_;
  bool launch_;
  bool reportedMissing_ = false;
  std::vector<std::string> opened_, refused_;
  std::vector<pid_t> children_;  // browser launchers not yet reaped
};

}  // namespace pel
