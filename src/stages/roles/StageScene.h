#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "RoleClip.h"
#include "frame/SceneContract.h"

namespace pel {

class StageController;

// `bg`: the stage's puzzle. Frame 1 shows for one tick; frame 2 gives every state field its start
// value, arms the goal touches and runs the start steps. The state is nothing but these fields,
// the frames of the scene's clips and the controller's inventory. Params:
//   "itemFlag": the flag that givers set ("" for a stage without items; default "itemflag"),
//   "fields": {"iti": 4, "kinokoList": [], "hon1": true}: fields that are not false flags,
//   "goals": {"dBox": [steps], "pen.hMc": [steps]}: the goal touches, disarmed by Reset(),
//   "start": [steps] run on frame 2 after the start values,
//   "merges": {"itm": {"item": "hmc", "picture": 8, "remake": [{"item": "fmc", "when": C}]}}.
class StageScene : public RoleClip, public SceneContract {
 public:
  struct Remake {
    std::string item;
    Conds when;
  };
  struct Merge {
    std::string item;
    int picture = 1;
    std::vector<Remake> remake;
  };
  struct Config {
    std::string itemFlag;
    std::map<std::string, int, std::less<>> ints;                // flags and integers not 0
    std::map<std::string, bool, std::less<>> declaredInt;        // integer fields
    std::map<std::string, std::vector<int>, std::less<>> lists;  // start lists
    std::vector<std::pair<std::string, Steps>> goals;
    Steps start;
    std::map<std::string, Merge, std::less<>> merges;
    FrameSteps at;
  };
  static Config readParams(ParamSet& p);

  explicit StageScene(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  Clip& sceneClip() override { return *this; }
  int get(std::string_view name) const override;
  void set(std::string_view name, int v) override;
  const std::vector<int>& list(std::string_view name) const override;
  void append(std::string_view name, int v) override;
  void Reset() override;
  void btnOn() override;
  void btnOff() override;
  void holdPan(const Clip* gate) override { panHolder_ = gate; }
  bool ended() const override { return ended_; }
  const std::string& itemFlag() const override { return cfg_.itemFlag; }
  bool call(std::string_view op) override;

  StageController* parentObject = nullptr;

 protected:
  void entered(int frame) override;
  SceneContract* scene() const override { return const_cast<StageScene*>(this); }
  // A stage's own operations, for scenes with code of their own; false when unknown.
  virtual bool callOwn(std::string_view /*op*/) { return false; }
  // Arms the goal touches; Reset() disarms them.
  virtual void armGoal();
  virtual void disarmGoal();
  virtual void dBoxTouchEnd(const Event& ev);
  void merge(const Merge& m);

 private:
  Config cfg_;
  std::map<std::string, int, std::less<>> fields_;
  std::map<std::string, std::vector<int>, std::less<>> lists_;
  std::vector<std::pair<Clip*, const Steps*>> goalClips_;
  bool ended_ = false;
  const Clip* panHolder_ = nullptr;  // compared, never used: it may be gone
};

}  // namespace pel
