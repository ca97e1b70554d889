#pragma once

namespace pel {

class ClipFactory;

// Stage 24's own classes: its scene with the move rule and `syuOff()`, and its pan buttons.
void registerStage24(ClipFactory& f);

}  // namespace pel
