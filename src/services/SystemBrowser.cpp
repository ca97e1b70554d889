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

namespace {

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A host name: dot-separated labels of letters, digits and inner hyphens (an IPv4 address is
// one too), or an IPv6 address in brackets.
bool wellFormedHost(std::string_view h) {
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') {
    std::string_view in = h.substr(1, h.size() - 2);
    return in.find(':') != std::string_view::npos && std::all_of(in.begin(), in.end(), [](char c) {
             return isHex(c) || c == ':' || c == '.';
           });
  }
  if (h.empty() || h.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = h.find('.', start);
    std::string_view label = h.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    if (!std::all_of(label.begin(), label.end(), [](char c) { return isAlnum(c) || c == '-'; }))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// Path, query and fragment: the characters an address may carry, each percent escape whole,
// one "#" at most. Of the characters an address may hold, those a shell would act on are
// refused as well ($ ' ( ) ;): no address the game opens needs them.
bool wellFormedRest(std::string_view r) {
  bool fragment = false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    char c = r[i];
    if (isAlnum(c) || std::string_view("-._~!&*+,=:@/?").find(c) != std::string_view::npos)
      continue;
    if (c == '%' && i + 2 < r.size() && isHex(r[i + 1]) && isHex(r[i + 2])) {
      i += 2;
    } else if (c == '#' && !fragment) {
      fragment = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Only a well-formed http or https address with a host is opened: `scheme://host[:port]`, then
// a path, query and fragment. No user name or password before the host, nothing outside
// printable ASCII (no spaces, controls or direction marks).
bool SystemBrowser::acceptable(std::string_view url) {
  std::size_t rest;
  if (startsWithNoCase(url, "https://")) {
    rest = 8;
  } else if (startsWithNoCase(url, "http://")) {
    rest = 7;
  } else {
    return false;
  }
  std::string_view after = url.substr(rest);
  std::size_t end = after.find_first_of("/?#");
  std::string_view authority = after.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view() : after.substr(end);
  std::string_view host = authority;
  std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    host = authority.substr(0, colon);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    int n = std::stoi(std::string(port));
    if (n < 1 || n > 65535) return false;
  }
  return wellFormedHost(host) && wellFormedRest(tail);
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
