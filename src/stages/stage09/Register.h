#pragma once

namespace pel {

class ClipFactory;

// Stage 9's own classes: the cake that shows the combination of the items put on it.
void registerStage09(ClipFactory& f);

}  // namespace pel
