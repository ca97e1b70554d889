#pragma once

namespace pel {

class Clip;

// An item in the controller's bar, as the controller holds it.
class HeldItem {
 public:
  virtual ~HeldItem() = default;
  virtual Clip& itemClip() = 0;
  // The removal: per-frame test off, out of `itemMcList`, out of the controller's display list.
  virtual void Endm2() = 0;
};

}  // namespace pel
