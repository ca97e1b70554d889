#pragma once

namespace pel {

class ClipFactory;

// Stage 25's own classes: the ending trigger and its lead-in.
void registerStage25(ClipFactory& f);

}  // namespace pel
