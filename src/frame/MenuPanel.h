#pragma once

#include <string>

#include "runtime/Clip.h"

namespace pel {

class SaveData;

// `me`: the in-stage menu: mute, close, home, retry and a hint unlocked by a rewarded video,
// which it preloads from the moment it is created. Opening it silences the game until it closes.
class MenuPanel : public Clip {
 public:
  explicit MenuPanel(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;
  void reSet();

  bool jflag = false;
  std::string appid;
  SaveData* so = nullptr;
  Clip* parentObject = nullptr;
  bool sound = false;

 private:
  void frame1();
  void frame2();
  void onAdLoaded(const Event& ev);
  void moveStage();
  void hintBtnClick();
  void onDeliverReward();
  void myuBtnClick();
  void closeBtnClick();
  void homeClick();
  void reBtnClick();
  void ClickSound();
};

}  // namespace pel
