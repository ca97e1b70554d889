#pragma once

namespace pel {

class ClipFactory;

// The behaviour classes of the screens outside play.
void registerScreens(ClipFactory& f);

}  // namespace pel
