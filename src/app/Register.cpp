/*
 * Passes one factory through the four registration calls, which must happen before content is
 * loaded with it.
 */
#include "Register.h"

#include "frame/Register.h"
#include "items/Register.h"
#include "runtime/ClipFactory.h"
#include "screens/Register.h"
#include "stages/Register.h"

namespace pel {

void registerGame(ClipFactory& f) {
  registerFrame(f);
  registerItems(f);
  registerStages(f);
  registerScreens(f);
}

}  // namespace pel
