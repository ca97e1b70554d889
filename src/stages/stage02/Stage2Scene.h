#pragma once

#include "stages/roles/StageScene.h"

namespace pel {

// Stage 2: two seats, both goals. The item on one seat makes the other a success; a seat
// touched while neither holds it is a failure; the seat that holds it does nothing.
class Stage2Scene : public StageScene {
 public:
  explicit Stage2Scene(const ClipInit& init);

 protected:
  void armGoal() override;
  void disarmGoal() override;
  void dBoxTouchEnd(const Event& ev) override;

 private:
  void dBox2TouchEnd(const Event& ev);
  void seatTouched(const char* seat, const char* otherFlag, const char* ownFlag);
};

}  // namespace pel
