/*
 * Registers the trigger and the lead-in that make up stage 25's ending.
 */
#include "Register.h"

#include "EndingTrigger.h"
#include "frame/Roles.h"

namespace pel {

void registerStage25(ClipFactory& f) {
  addRole<EndingTrigger>(f, "EndingTrigger");
  addRole<EndingLeadIn>(f, "EndingLeadIn");
}

}  // namespace pel
