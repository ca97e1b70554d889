#pragma once

namespace pel {

class ClipFactory;

// Every behaviour class of the game under the name the content gives it, with the checks that
// loading runs on their params and tables.
void registerGame(ClipFactory& f);

}  // namespace pel
