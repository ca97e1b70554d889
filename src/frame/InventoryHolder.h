#pragma once

namespace pel {

class Clip;

// What holds the inventory bar (the stage controller): read by the test driver.
class InventoryHolder {
 public:
  virtual ~InventoryHolder() = default;
  virtual int itemCount() const = 0;
  virtual Clip* itemAt(int slot) const = 0;
};

}  // namespace pel
