#pragma once

#include <string>

#include "Steps.h"
#include "runtime/Clip.h"

namespace pel {

class SaveData;
class StageController;

// `hint`: shows the stage's next hint when a rewarded video was watched. Counted members (param
// "key": "st5hint") show hint 1, 2, then 3 for good, counting the views in the save record;
// the keyless members of stages 1 and 2 show their one hint. "closeOn": "touchEnd" for stage 9.
class HintPanel : public Clip {
 public:
  explicit HintPanel(const ClipInit& init);
  static void readParams(ParamSet& p);
  bool field(std::string_view name, std::string& out) const override;

  int hint = 0;

 private:
  void frame1();
  void frame2();
  void closeBtnClick();
  EventKind closeKind() const;
};

// The stage-1 tutorial on frame 2 of the controller's `tyu`: 500 frames, then close or replay.
class TutorialPanel : public Clip {
 public:
  explicit TutorialPanel(const ClipInit& init);
  void reSet();

  std::string appid;
  SaveData* so = nullptr;
  Clip* parentObject = nullptr;

 private:
  void lastFrame();
  void onTouchEnd();
  void onTouch2End();
};

// Inside every fail panel: counts fail panels in the root's `count` and shows an interstitial
// at most once per four of them.
class InterstitialClip : public Clip {
 public:
  explicit InterstitialClip(const ClipInit& init);
  void reSet();

 private:
  void frame1();
  void onAdLoaded(const Event& ev);
};

// The fail panel of one failure kind (param "kind"): shell off, failure jingle, the kind
// recorded for the album, then back, retry and a hint by rewarded video from frame 30. Its
// leave operation runs however it goes, so the shell is never left off.
class FailPanel : public Clip {
 public:
  explicit FailPanel(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;
  void reSet();

  bool jflag = false;
  int fcat = 0;
  StageController* parentObject = nullptr;
  SaveData* so = nullptr;

 protected:
  void takenAway() override;

 private:
  void frame1();
  void sePlay();
  void frame30();
  void onAdLoaded(const Event& ev);
  void moveStage();
  void hintBtnClick();
  void onDeliverReward();
  void beBtnClick();
  void reBtnClick();
  std::string key() const;
};

// `sc`: the clear panel of stage "stage": saves the next stage's unlock, plays the success
// jingle and offers next, retry and home. Stage 2 arms next and retry on touch end; stage 3
// first shows the review prompt until it was answered ("review": true). It hides the
// controller's menu button too, unless "keepMenu" (the panels of the later stages).
class ClearPanel : public Clip {
 public:
  explicit ClearPanel(const ClipInit& init);
  static void readParams(ParamSet& p);
  bool field(std::string_view name, std::string& out) const override;
  void reSet();
  void bon();
  void boff();

  StageController* parentObject = nullptr;
  bool reb = false;

 private:
  void frame1();
  void frame2();
  void sePlay();
  void nextBtnClick();
  void reBtnClick();
  void homeClick();
  EventKind buttonKind() const;
};

// `reb` of the stage-3 controller: asks once for a store review after a clear.
class ReviewPrompt : public Clip {
 public:
  explicit ReviewPrompt(const ClipInit& init);
  void reSet();

  StageController* parentObject = nullptr;
  SaveData* so = nullptr;

 private:
  void frame1();
  void frame2();
  void closeBtnClick();
  void rebBtnClick();
};

}  // namespace pel
