#pragma once

namespace pel {

class ClipFactory;

// Stage 10's own classes: its scene with `kyOff()` and `showOwl()`.
void registerStage10(ClipFactory& f);

}  // namespace pel
