#pragma once

namespace pel {

class ClipFactory;

// The item classes and the load check of the item table.
void registerItems(ClipFactory& f);

}  // namespace pel
