/*
 * Builds the outside addresses and the share message from GameSettings as plain strings, and opens
 * nothing itself. linkMemberNamed turns a name into a LinkMember and isIosDevice gives the
 * platform flag; linkAddress takes both and leaves the store addresses to small helpers. No state
 * is kept between calls, so their order is free.
 */
#include "Links.h"

#include <cctype>

#include "frame/Common.h"

namespace pel {

namespace {

// A query value as an address carries it: everything but letters, digits and "-._~" is
// percent-encoded (a developer name may hold spaces).
std::string queryValue(std::string_view v) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned char because std::isalnum is undefined for negative values,
  // which non-ASCII bytes have where char is signed.
  for (unsigned char ch : v) {
    if (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      // High half first, then the low one: a space, 0x20, becomes %20.
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// The store number of an iOS app; a setting written with its "id" prefix keeps only the digits,
// since the address adds the prefix itself.
std::string storeNumber(const std::string& id) {
  // A search from position 0 can match only at the start, so id123 gives 123 and 123 stays as it
  // is.
  return id.rfind("id", 0) == 0 ? id.substr(2) : id;
}

std::string iosApp(const GameSettings& s, const std::string& id) {
  return s.store.iosStore + "/jp/app/id" + storeNumber(id);
}

std::string androidApp(const GameSettings& s, const std::string& package) {
  return s.store.androidStore + "/store/apps/details?id=" + queryValue(package);
}

std::string iosDeveloper(const GameSettings& s) {
  // The number does not pass through storeNumber, so its setting must come without the "id"
  // prefix.
  return s.store.iosStore + "/jp/developer/corvell-works/id" + s.store.developerNumber + "?mt=8";
}

}  // namespace

std::optional<LinkMember> linkMemberNamed(std::string_view name) {
  if (name == "privacy") return LinkMember::Privacy;
  if (name == "siblingA") return LinkMember::SiblingA;
  if (name == "siblingB") return LinkMember::SiblingB;
  if (name == "moreApps") return LinkMember::MoreApps;
  if (name == "review") return LinkMember::Review;
  return std::nullopt;
}

bool isIosManufacturer(std::string_view manufacturer) {
  return manufacturer.find("iOS") != std::string_view::npos;
}

bool isIosDevice(const Clip& c) {
  return isIosManufacturer(services(c).device->manufacturer());
}

std::string linkAddress(const GameSettings& s, LinkMember member, bool ios) {
  switch (member) {
    case LinkMember::Privacy:
      return s.web.makerHost +
             (ios ? "/apple/privacy-policy.html" : "/android/privacy-policy.html");
    case LinkMember::SiblingA:
      return ios ? iosApp(s, s.store.siblingA.iosId)
                 : androidApp(s, s.store.siblingA.androidPackage);
    case LinkMember::SiblingB:
      return ios ? iosApp(s, s.store.siblingB.iosId)
                 : androidApp(s, s.store.siblingB.androidPackage);
    case LinkMember::MoreApps:
      return ios ? iosDeveloper(s)
                 : s.store.androidStore +
                       "/store/apps/developer?id=" + queryValue(s.store.developerName);
    case LinkMember::Review:
      return ios ? iosDeveloper(s) : androidApp(s, s.store.appPackage);
  }
  return {};
}

std::string promoAddress(const GameSettings& s, bool ios, std::int64_t nowMs) {
  // The path is joined on with no separator, so its setting has to bring the leading slash.
  return s.web.makerHost + (ios ? s.web.promoPathIos : s.web.promoPathAndroid) + "?" +
         std::to_string(nowMs);
}

std::string shareText(const GameSettings& s) {
  return "「ペルモラ」脱出ゲーム風アプリ→ " + s.web.productAddress + " #モラくん";
}

}  // namespace pel
