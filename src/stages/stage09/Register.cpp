/*
 * Binds the code name "ComboDisplay" to its class in the factory.
 */
#include "Register.h"

#include "ComboDisplay.h"
#include "frame/Roles.h"

namespace pel {

void registerStage09(ClipFactory& f) {
  addRole<ComboDisplay>(f, "ComboDisplay");
}

}  // namespace pel
