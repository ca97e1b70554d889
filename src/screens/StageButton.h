#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class SaveData;
class StageSelectScreen;

// The button of stage n (param "n") on the stage select. Stage 1: frame 1 open, 2 selected.
// Stage n >= 2: frame 1 locked, 2 open (its save key `stc<n>` is true), 3 selected. A tap on an
// open button selects it (and no other); a tap on the selected button starts the stage.
class StageButton : public Clip {
 public:
  explicit StageButton(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  int stage() const { return n_; }

  StageSelectScreen* parentObject = nullptr;
  std::string appid;
  SaveData* so = nullptr;
  bool stc = false;  // the value of `stc<n>` as read on frame 1 (stage 1: always open)

 private:
  void lockedFrame();
  void openFrame();
  void selectedFrame();
  void btClick();
  void stClick();
  void ClickSound();
  int selectedFrameNumber() const { return n_ == 1 ? 2 : 3; }

  int n_;
};

}  // namespace pel
