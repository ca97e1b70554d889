#pragma once

namespace pel {

class ClipFactory;

// The behaviour classes of the stage puzzles: the shared roles and each stage's own classes.
void registerStages(ClipFactory& f);
// The shared roles alone.
void registerRoles(ClipFactory& f);

}  // namespace pel
