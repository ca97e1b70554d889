/*
 * Turns JSON settings text into a Settings value, or into one error line naming the place and the
 * problem. Settings::load reads the file and passes its text to parse, which builds the JSON tree,
 * starts from a default Settings and walks the tree through nested Obj readers. A reader remembers
 * which keys were asked for, so its finish() must come after the reads of that object. The check
 * functions throw FieldError at the first bad field; parse catches it and drops the half-filled
 * Settings.
 */
#include "services/Settings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

#include "services/Files.h"
#include "services/Logs.h"

namespace pel {

namespace {

using nlohmann::json;

// A bad field: the message names the field by its dotted path.
struct FieldError : std::runtime_error {
  // The field and the reason are joined here, so an empty field gives a message that begins with
  // ": ". parse relies on that to recognise a root that is not an object.
  FieldError(const std::string& field, const std::string& what)
      : std::runtime_error(field + ": " + what) {}
};

// The root has an empty path, so its keys get no leading dot: "" and "ads" give "ads", then "ads"
// and "ios" give "ads.ios".
std::string join(const std::string& prefix, const std::string& key) {
  return prefix.empty() ? key : prefix + "." + key;
}

// One JSON object being read: every key it holds must be read by someone, or it is reported
// as unknown (a misspelt field would otherwise be silently ignored).
class Obj {
 public:
  // Only a reference to the JSON value is kept, so the tree must outlive the reader. In parse, `j`
  // is declared before the root reader and does.
  Obj(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw FieldError(path_, "expected an object");
  }

  // Asking for a key marks it as known even when it is absent. A JSON null counts as present, so
  // it reaches the caller's type check and is refused there instead of standing for the default.
  const json* find(const std::string& key) {
    seen_.insert(key);
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  std::string field(const std::string& key) const { return join(path_, key); }

  // An absent key leaves `out` untouched, which is how the defaults of Settings survive. The other
  // typed readers work the same way.
  void str(const std::string& key, std::string& out) {
    if (const json* v = find(key)) {
      if (!v->is_string()) throw FieldError(field(key), "expected a string");
      out = v->get<std::string>();
    }
  }
  // Both bounds are inclusive. `hi` must not be negative, because it is converted to unsigned
  // below. A number written as 30.0 is a floating-point value to the library and is refused.
  void integer(const std::string& key, int& out, int lo, int hi) {
    if (const json* v = find(key)) {
      if (!v->is_number_integer()) throw FieldError(field(key), "expected a whole number");
      long long n = 0;
      bool inRange;
      // The parser stores non-negative integers as unsigned. They are compared with `hi` before
      // the conversion to signed; otherwise 18446744073709551615 would turn into -1 and be judged
      // by the wrong value.
      if (v->is_number_unsigned()) {
        unsigned long long u = v->get<unsigned long long>();
        inRange = u <= static_cast<unsigned long long>(hi) && static_cast<long long>(u) >= lo;
        if (inRange) n = static_cast<long long>(u);
      } else {
        n = v->get<long long>();
        inRange = n >= lo && n <= hi;
      }
      if (!inRange)
        throw FieldError(field(key), "expected a number from " + std::to_string(lo) + " to " +
                                         std::to_string(hi) + ", got " + v->dump());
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
    // When the object is absent, `fn` does not run, so neither do the checks inside it. When
    // present, its leftover keys are reported right after `fn`, before the next section is read.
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

// Compares ASCII ranges directly, so the result does not depend on the locale and bytes of
// multi-byte characters are simply not alphanumeric.
bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A host name: dot-separated labels of letters, digits and inner hyphens, 1 to 63 characters
// each, 253 at most in all.
bool isHostName(std::string_view h) {
  if (h.empty() || h.size() > 253) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = h.find('.', start);
    std::string_view label = h.substr(start, dot == std::string_view::npos ? h.npos : dot - start);
    // An empty label covers a leading dot, two dots in a row and a trailing dot: "example.com."
    // ends with an empty label and is refused.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label)
      if (!isAlnum(c) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// A path of an address: "/" and segments of unreserved characters, sub-delimiters, ":" "@" and
// percent escapes; no empty, "." or ".." segment, no query and no fragment.
bool isAddressPath(std::string_view p) {
  if (p.empty() || p[0] != '/') return false;
  std::size_t start = 1;
  while (true) {
    // Splitting starts after the first "/", so "/" alone and a trailing slash as in "/ad/" both
    // leave an empty last segment and are refused.
    std::size_t slash = p.find('/', start);
    std::string_view seg =
        p.substr(start, slash == std::string_view::npos ? p.npos : slash - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    for (std::size_t i = 0; i < seg.size(); ++i) {
      char c = seg[i];
      if (c == '%') {
        auto hexDigit = [](char h) {
          return isDigit(h) || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F');
        };
        // Both hex digits must lie within this segment: "%2F" has size 3 and passes the length
        // test with i = 0, while "%2" has size 2 and fails. The skip of two below, plus the loop's
        // own step, moves past the escape.
        if (i + 2 >= seg.size() || !hexDigit(seg[i + 1]) || !hexDigit(seg[i + 2])) return false;
        i += 2;
        continue;
      }
      if (isAlnum(c) || std::string_view("-._~!$&'()*+,;=:@").find(c) != std::string_view::npos)
        continue;
      return false;
    }
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// "https://" and a host name, nothing after it (no port, user, path, query or fragment).
void checkHttpsHost(const std::string& field, const std::string& v) {
  // An empty value means the address is not set and is accepted, as in the other checks that
  // return early here.
  if (v.empty()) return;
  const std::string scheme = "https://";
  if (v.size() > scheme.size() && v.compare(0, scheme.size(), scheme) == 0 && v.back() == '/' &&
      isHostName(std::string_view(v).substr(scheme.size(), v.size() - scheme.size() - 1)))
    throw FieldError(field, "expected no \"/\" at the end");
  // The scheme comparison must stay first: a value shorter than the scheme fails it, so substr is
  // not called past the end.
  if (v.compare(0, scheme.size(), scheme) != 0 ||
      !isHostName(std::string_view(v).substr(scheme.size())))
    throw FieldError(field, "expected an https address like \"https://www.example.com\"");
}

// Unlike the address checks, this one refuses an empty value, because isAddressPath needs at least
// "/" and a segment.
void checkPath(const std::string& field, const std::string& v) {
  if (!isAddressPath(v))
    throw FieldError(field,
                     "expected a path starting with \"/\", like \"/ad/ios/pelmora/cm1.html\"");
}

// A host and an optional path, without a scheme: "www.example.com/pelmora".
void checkBareAddress(const std::string& field, const std::string& v) {
  if (v.empty()) return;
  std::size_t slash = v.find('/');
  std::string_view host = std::string_view(v).substr(0, slash);
  if (!isHostName(host) || (slash != std::string::npos && !isAddressPath(v.substr(slash))))
    throw FieldError(field,
                     "expected an address without a scheme, like \"www.example.com/pelmora\"");
}

// An iOS store number: digits, optionally written with the store's "id" prefix.
void checkStoreNumber(const std::string& field, const std::string& v, bool idPrefix) {
  if (v.empty()) return;
  std::string_view d = v;
  // The prefix is removed only from the local view, so the setting keeps its "id" as written. The
  // limit of 20 applies to the digits after it, and "id" alone fails as empty.
  if (idPrefix && d.rfind("id", 0) == 0) d.remove_prefix(2);
  if (d.empty() || d.size() > 20 || !std::all_of(d.begin(), d.end(), isDigit))
    throw FieldError(field, idPrefix
                                ? "expected a store number like \"1000000001\" or \"id1000000001\""
                                : "expected a number in digits, like \"1000000000\"");
}

// An Android package name: two or more dot-separated names of letters, digits and "_", each
// starting with a letter.
void checkPackage(const std::string& field, const std::string& v) {
  if (v.empty()) return;
  bool ok = v.size() <= 255;
  std::size_t parts = 0, start = 0;
  // Stops at the first bad segment or after the last one. "net.example.game" counts 3 parts and
  // passes; "game" counts 1 and is refused below although its only segment is well formed.
  while (ok) {
    std::size_t dot = v.find('.', start);
    std::string_view seg =
        std::string_view(v).substr(start, dot == std::string::npos ? v.npos : dot - start);
    ok = !seg.empty() && ((seg[0] >= 'a' && seg[0] <= 'z') || (seg[0] >= 'A' && seg[0] <= 'Z')) &&
         std::all_of(seg.begin(), seg.end(), [](char c) { return isAlnum(c) || c == '_'; });
    ++parts;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (!ok || parts < 2)
    throw FieldError(field, "expected a package name like \"net.example.game\"");
}

// A name that goes into an address encoded: any text without control characters.
void checkName(const std::string& field, const std::string& v) {
  // Read as unsigned char so that UTF-8 bytes from 0x80 up are not negative and do not fall under
  // the 0x20 test.
  for (unsigned char c : v)
    if (c < 0x20 || c == 0x7f)
      throw FieldError(field, "expected a name without control characters");
}

void readAdUnits(Obj& o, Settings::AdUnits& u) {
  o.str("app", u.app);
  o.str("banner", u.banner);
  o.str("rewarded", u.rewarded);
  o.str("interstitial", u.interstitial);
}

void readSibling(Obj& o, Settings::Sibling& s) {
  o.str("iosId", s.iosId);
  checkStoreNumber(o.field("iosId"), s.iosId, true);
  o.str("androidPackage", s.androidPackage);
  checkPackage(o.field("androidPackage"), s.androidPackage);
}

// Sections are read in this fixed order, not in file order, so of several bad fields the one read
// first here is reported. Each check follows its str() call and sees the final value, which is the
// default if the key was absent.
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
    checkBareAddress(o.field("productAddress"), s.web.productAddress);
  });
  root.object("store", [&](Obj& o) {
    o.str("iosStore", s.store.iosStore);
    checkHttpsHost(o.field("iosStore"), s.store.iosStore);
    o.str("androidStore", s.store.androidStore);
    checkHttpsHost(o.field("androidStore"), s.store.androidStore);
    o.object("siblingA", [&](Obj& u) { readSibling(u, s.store.siblingA); });
    o.object("siblingB", [&](Obj& u) { readSibling(u, s.store.siblingB); });
    o.str("developerNumber", s.store.developerNumber);
    checkStoreNumber(o.field("developerNumber"), s.store.developerNumber, false);
    o.str("developerName", s.store.developerName);
    checkName(o.field("developerName"), s.store.developerName);
    o.str("appPackage", s.store.appPackage);
    checkPackage(o.field("appPackage"), s.store.appPackage);
  });
  root.object("device", [&](Obj& o) {
    // Starts empty so that the default in `s` stays when the key is absent. The find() in the last
    // branch separates that case from a present but unrecognised value, including "", which is an
    // error.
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
    // The default is not empty, so only an explicit "" in the file gets here.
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
  // Must come last: a top-level key not yet asked for would be reported as unknown.
  root.finish();
}

}  // namespace

std::optional<Settings> Settings::parse(const std::string& text, const std::string& name,
                                        std::string& error) {
  // The field being read, for a number or a text that the parser itself refuses.
  std::vector<std::string> at;
  // Keeps `at` equal to the path of the latest key. A key at depth d replaces everything from
  // level d on: after ads, android, banner, the key "ios" at depth 2 cuts the list to "ads" and
  // makes it ads, ios.
  auto track = [&at](int depth, json::parse_event_t ev, json& parsed) {
    if (ev == json::parse_event_t::key && depth >= 1) {
      at.resize(static_cast<std::size_t>(depth - 1));
      at.push_back(parsed.is_string() ? parsed.get<std::string>() : "?");
    }
    // Returning false would make the parser discard the value.
    return true;
  };
  auto fieldAt = [&at] {
    std::string f;
    for (const std::string& k : at) f = join(f, k);
    return f.empty() ? std::string("(top level)") : f;
  };
  json j;
  try {
    // A number too large for a double, such as 1e999, raises out_of_range here, before any Obj
    // exists, so the path comes from `at`. That handler must precede the one for json::exception,
    // its base class.
    j = json::parse(text, track);
  } catch (const json::out_of_range&) {
    error = name + ": " + printableText(fieldAt()) + ": expected a number in range";
    return std::nullopt;
  } catch (const json::exception& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = what.find("] "); what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
      what = what.substr(p + 2);
    error = name + ": " + printableText(what, 300);
    return std::nullopt;
  }
  // Begins with the defaults; the walk overwrites just the fields that are present.
  Settings s;
  try {
    Obj root(j, "");
    read(root, s);
  } catch (const FieldError& e) {
    std::string what = e.what();
    // Turns ": expected an object" into "(top level): expected an object".
    if (what.rfind(": ", 0) == 0) what = "(top level)" + what;  // the root is not an object
    error = name + ": " + printableText(what, 300);
    return std::nullopt;
  } catch (const std::exception& e) {
    error = name + ": " + printableText(e.what(), 300);
    return std::nullopt;
  }
  return s;
}

// The path doubles as the name in parse's messages, so read errors and field errors start alike.
std::optional<Settings> Settings::load(const std::string& path, std::string& error) {
  std::string text, what;
  switch (readRegularFile(path, kMaxBytes, text, what)) {
    case FileRead::Ok:
      return parse(text, path, error);
    case FileRead::Missing:
      error = path + ": cannot be opened";
      return std::nullopt;
    default:
      error = path + ": " + what;
      return std::nullopt;
  }
}

}  // namespace pel
