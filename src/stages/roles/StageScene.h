#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Clip.h"

namespace pel {

class StageController;

// `bg`: the stage's puzzle. Frame 1 shows for one tick; frame 2 gives every state field its start
// value and arms the goal object. The state is nothing but these fields, the frames of the
// scene's clips and the controller's inventory.
//
// The goal touch is described by params, for the stages whose goal is a plain condition:
//   "goal": "dBox", "goalOn": "hMc" (touch taken on the goal's hit child),
//   "success": {"when": ["aflag", "!bflag"], "frame": 2},
//   "else": [{"when": ["aflag"]}, {"refuse": 3}, {"fail": 4}, {"when": ["aflag"], "scene":
//   {"kishi": 3}}] (the first rule that holds applies; a rule with no outcome is "nothing")
// "itemFlag" names the item flag ("" for none), "start" gives start values other than 0,
// "ints" lists the fields that are integers rather than flags.
class StageScene : public Clip {
 public:
  explicit StageScene(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  int get(std::string_view name) const;
  bool flag(std::string_view name) const { return get(name) != 0; }
  void set(std::string_view name, int v);
  bool holds(const std::vector<std::string>& conds) const;

  // Ends play: clears the bar if an item was given, disarms the goal, sends the pan buttons and
  // the bottom bar to their after-play frame and hides the menu button.
  virtual void Reset();
  void btnOn();
  void btnOff();
  // True once Reset() has run: nothing is given any more.
  bool ended() const { return ended_; }
  const std::string& itemFlag() const { return itemFlag_; }
  // The scene's merge ("itm" or "itm2") and other named operations that clips call; scenes
  // that have them override these.
  virtual void merge(const std::string& which);
  virtual void call(const std::string& op);

  StageController* parentObject = nullptr;
  std::vector<int> kinokoList;

 protected:
  virtual void frame2();
  // Arms the goal touch and the stage's other handlers; Reset() disarms what disarmGoal() names.
  virtual void armGoal();
  virtual void disarmGoal();
  virtual void dBoxTouchEnd(const Event& ev);
  Clip* goal() const;
  Clip* goalTouch() const;
  // The goal to its success or failure frame, then Reset().
  void endAt(int frame);

 private:
  std::map<std::string, int, std::less<>> fields_;
  std::string itemFlag_;
  bool ended_ = false;
};

// The scene that a clip belongs to: its nearest StageScene ancestor.
StageScene* sceneOf(const Clip& c);
// The controller that a clip belongs to: its nearest StageController ancestor.
StageController* controllerOf(const Clip& c);

}  // namespace pel
