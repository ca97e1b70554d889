#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pel {

class Clip;
struct GameSettings;

// The five outside links of the game; one LinkButton behaviour serves them all.
enum class LinkMember { Privacy, SiblingA, SiblingB, MoreApps, Review };

// "privacy", "siblingA", "siblingB", "moreApps" or "review"; nullopt for anything else.
std::optional<LinkMember> linkMemberNamed(std::string_view name);

// The screens treat a device as iOS when its manufacturer string contains "iOS", and as
// Android otherwise.
bool isIosManufacturer(std::string_view manufacturer);
bool isIosDevice(const Clip& c);

// The address a link opens on iOS or on Android, built from the settings.
std::string linkAddress(const GameSettings& s, LinkMember member, bool ios);

// The cross-promotion page: the maker's host, the page of the OS and the time as a query, so
// that every launch asks for a new address.
std::string promoAddress(const GameSettings& s, bool ios, std::int64_t nowMs);

// The promotional message of the share button.
inline constexpr std::string_view kShareSubject = "ペルモラ";
std::string shareText(const GameSettings& s);

}  // namespace pel
