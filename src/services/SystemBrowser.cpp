/*
 * Checks each address and either records it as refused or records it as opened and, when launching
 * is on, hands it to xdg-open in a child process. The children are tracked by pid and collected
 * without blocking, before each launch and at destruction, so the game never waits for a browser.
 */
#include "services/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace pel {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    // Only `s` is lowered, so `prefix` has to be given in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address as it can be shown in a message (control characters made visible).
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 200)) {
    // Bytes of 0x80 and above must not turn negative, or UTF-8 text would count as control
    // characters. A newline comes out as \x0a.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      static const char* hex = "0123456789abcdef";
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}

}  // namespace

SystemBrowser::SystemBrowser(Log* log, bool launch) : log_(log), launch_(launch) {}

SystemBrowser::~SystemBrowser() {
  reap();
}

bool SystemBrowser::acceptable(std::string_view url) {
  std::size_t rest;
  if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  // The size is tested first, so `url[rest]` is read only when it exists.
  if (url.size() == rest || url[rest] == '/') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

void SystemBrowser::open(std::string_view url, std::string_view) {
  std::string u(url);
  if (!acceptable(u)) {
    refused_.push_back(u);
    if (log_)
      log_->warn("browser: refused to open \"" + printable(u) +
                 "\" (only http and https addresses are opened)");
    return;
  }
  // Recorded before the launch, so opened() lists the address even if xdg-open fails to start.
  opened_.push_back(u);
  if (launch_) launch(u);
}

void SystemBrowser::launch(const std::string& url) {
  reap();
  // The address is one argument of its own: no shell ever sees it.
  std::string prog = "xdg-open";
  std::vector<char*> argv{prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // The error comes back as the return value; `errno` is not used.
  int err = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    // A missing xdg-open is reported once, other failures each time.
    if (log_ && (!reportedMissing_ || err != ENOENT))
      log_->warn(err == ENOENT ? "browser: xdg-open is not installed; cannot open " + url
                               : "browser: cannot start xdg-open: " + std::string(strerror(err)));
    if (err == ENOENT) reportedMissing_ = true;
    return;
  }
  children_.push_back(pid);
}

void SystemBrowser::reap() {
  // xdg-open returns soon after handing the address over; it is collected without waiting.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A result of 0 means still running, so the pid is kept for the next pass; ECHILD means there
    // is nothing left to collect.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

}  // namespace pel
