#pragma once

namespace pel {

class ClipFactory;

// The behaviour classes of the game frame: root, shell, stage controller and its panels.
void registerFrame(ClipFactory& f);

}  // namespace pel
