#include "services/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace pel {

namespace {

using nlohmann::json;

// A bad field: the message names the field by its dotted path.
struct FieldError : std::runtime_error {
  FieldError(const std::string& field, const std::string& what)
      : std::runtime_error(field + ": " + what) {}
};

std::string join(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

// One JSON object being read: every key it holds must be read by someone, or it is reported
// as unknown (a misspelt field would otherwise be silently ignored).
class Obj {
 public:
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw FieldError(path_, "expected an object");
  }

  const json* find(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  std::string field(const std::string& key) const { return join(path_, key); }

  void str(const std::string& key, std::string& out) {
    if (const json* v = find(key)) {
      if (!v->is_string()) throw FieldError(field(key), "expected a string");
      out = v->get<std::string>();
    }
  }
  void integer(const std::string& key, int& out, int lo, int hi) {
    if (const json* v = find(key)) {
      if (!v->is_number_integer()) throw FieldError(field(key), "expected a whole number");
      long long n = v->get<long long>();
      if (n < lo || n > hi)
        throw FieldError(field(key), "expected a number from " + std::to_string(lo) + " to " +
                                         std::to_string(hi) + ", got " + std::to_string(n));
      out = static_cast<int>(n);
    }
  }
  void boolean(const std::string& key, bool& out) {
    if (const json* v = find(key)) {
      if (!v->is_boolean()) throw FieldError(field(key), "expected true or false");
      out = v->get<bool>();
    }
  }
  // A nested object, read by `fn(Obj&)` when present.
  template <class F>
  void object(const std::string& key, F fn) {
    if (const json* v = find(key)) {
      Obj sub(*v, field(key));
      fn(sub);
      sub.finish();
    }
  }
  void finish() const {
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!seen_.count(it.key())) throw FieldError(field(it.key()), "unknown field");
  }

 private:
  const json& j_;
  std::string path_;
  std::set<std::string> seen_;
};

bool hasSpaceOrControl(const std::string& s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return true;
  return false;
}

// An https address of a host: "https://host", no path after it.
void checkHttpsHost(const std::string& field, const std::string& v) {
  if (v.empty()) return;
  const std::string scheme = "https://";
  if (v.compare(0, scheme.size(), scheme) != 0 || v.size() == scheme.size() || hasSpaceOrControl(v))
    throw FieldError(field, "expected an https address like \"https://www.example.com\"");
  if (v.back() == '/') throw FieldError(field, "expected no \"/\" at the end");
}

void checkPath(const std::string& field, const std::string& v) {
  if (v.empty() || v[0] != '/' || hasSpaceOrControl(v))
    throw FieldError(field, "expected a path starting with \"/\"");
}

void readAdUnits(Obj& o, Settings::AdUnits& u) {
  o.str("app", u.app);
  o.str("banner", u.banner);
  o.str("rewarded", u.rewarded);
  o.str("interstitial", u.interstitial);
}

void readSibling(Obj& o, Settings::Sibling& s) {
  o.str("iosId", s.iosId);
  o.str("androidPackage", s.androidPackage);
}

void read(Obj& root, Settings& s) {
  root.integer("fps", s.fps, 1, 240);
  root.object("ads", [&](Obj& o) {
    o.object("android", [&](Obj& u) { readAdUnits(u, s.ads.android); });
    o.object("ios", [&](Obj& u) { readAdUnits(u, s.ads.ios); });
    o.integer("loadFrames", s.ads.loadFrames, 0, 100000);
    o.boolean("fill", s.ads.fill);
    o.integer("videoFrames", s.ads.videoFrames, 1, 100000);
  });
  root.object("web", [&](Obj& o) {
    o.str("makerHost", s.web.makerHost);
    checkHttpsHost(o.field("makerHost"), s.web.makerHost);
    o.str("promoPathIos", s.web.promoPathIos);
    checkPath(o.field("promoPathIos"), s.web.promoPathIos);
    o.str("promoPathAndroid", s.web.promoPathAndroid);
    checkPath(o.field("promoPathAndroid"), s.web.promoPathAndroid);
    o.str("productAddress", s.web.productAddress);
    if (s.web.productAddress.find("://") != std::string::npos ||
        hasSpaceOrControl(s.web.productAddress))
      throw FieldError(o.field("productAddress"),
                       "expected an address without a scheme, like \"www.example.com/pelmora\"");
  });
  root.object("store", [&](Obj& o) {
    o.str("iosStore", s.store.iosStore);
    checkHttpsHost(o.field("iosStore"), s.store.iosStore);
    o.str("androidStore", s.store.androidStore);
    checkHttpsHost(o.field("androidStore"), s.store.androidStore);
    o.object("siblingA", [&](Obj& u) { readSibling(u, s.store.siblingA); });
    o.object("siblingB", [&](Obj& u) { readSibling(u, s.store.siblingB); });
    o.str("developerNumber", s.store.developerNumber);
    o.str("developerName", s.store.developerName);
    o.str("appPackage", s.store.appPackage);
  });
  root.object("device", [&](Obj& o) {
    std::string os;
    o.str("os", os);
    if (os == "android") {
      s.device.os = Os::Android;
    } else if (os == "ios") {
      s.device.os = Os::Ios;
    } else if (os == "other") {
      s.device.os = Os::Other;
    } else if (o.find("os")) {
      throw FieldError(o.field("os"), "expected \"android\", \"ios\" or \"other\"");
    }
    o.str("manufacturer", s.device.manufacturer);
    o.str("applicationId", s.device.applicationId);
    if (s.device.applicationId.empty())
      throw FieldError(o.field("applicationId"), "expected a non-empty string");
  });
  root.object("webview", [&](Obj& o) {
    std::string sim;
    o.str("simulate", sim);
    if (sim == "error") {
      s.webview.simulate = Settings::WebSimulate::Error;
    } else if (sim == "complete") {
      s.webview.simulate = Settings::WebSimulate::Complete;
    } else if (o.find("simulate")) {
      throw FieldError(o.field("simulate"), "expected \"error\" or \"complete\"");
    }
  });
  root.finish();
}

}  // namespace

std::optional<Settings> Settings::parse(const std::string& text, const std::string& name,
                                        std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = what.find("] "); what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
      what = what.substr(p + 2);
    error = name + ": " + what;
    return std::nullopt;
  }
  Settings s;
  try {
    Obj root(j, "");
    read(root, s);
  } catch (const FieldError& e) {
    std::string what = e.what();
    if (what.rfind(": ", 0) == 0) what = "(top level)" + what;  // the root is not an object
    error = name + ": " + what;
    return std::nullopt;
  }
  return s;
}

std::optional<Settings> Settings::load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return std::nullopt;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  return parse(buf.str(), path, error);
}

}  // namespace pel
