#pragma once

namespace pel {

class ClipFactory;

// Every behaviour class of the game under the name the content gives it.
void registerGame(ClipFactory& f);

}  // namespace pel
