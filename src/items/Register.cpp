/*
 * Gives the factory the draggable item class under its role, plus the table check.
 */
#include "Register.h"

#include "DraggableItem.h"
#include "ItemKinds.h"
#include "frame/Roles.h"

namespace pel {

void registerItems(ClipFactory& f) {
  addRole<DraggableItem>(f, "DraggableItem", RoleInfo::itemRole());
  f.checkContent(&checkItemTable);
}

}  // namespace pel
