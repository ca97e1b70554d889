#pragma once

#include <string>

namespace pel {

class Clip;
class HeldItem;

// Item pictures are the frames of the item window's picture clip `itMc`.
inline constexpr int kItemPictures = 62;

// The give step: a new item of class `kind` added to the controller and its bar, the bar laid
// out, and the item window opened on `picture`. Once the scene's play has ended it gives nothing.
HeldItem* giveItem(Clip& giver, const std::string& kind, int picture);
// The same without the item window and without laying out the bar (merges).
HeldItem* makeItem(Clip& giver, const std::string& kind);

}  // namespace pel
