#include "Register.h"

#include "platform/ClipFactory.h"

namespace pel {

void registerScreens(ClipFactory&) {}

}  // namespace pel
