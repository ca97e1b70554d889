#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pel {

class Clip;
class StageController;

// What the frame, the items and the steps of the puzzle clips ask of a stage's scene (`bg`).
// The stage's state is its fields: flags and integers (a flag is 0 or 1) and lists of numbers.
class SceneContract {
 public:
  virtual ~SceneContract() = default;
  virtual Clip& sceneClip() = 0;

  // Ends play: clears the bar if an item was given, disarms the goal, sends the pan buttons and
  // the bottom bar to their after-play frame and hides the menu button.
  virtual void Reset() = 0;
  virtual void btnOn() = 0;
  virtual void btnOff() = 0;
  // A running gate that hides the pan buttons holds them hidden: while it holds them and is
  // still in the scene, btnOn() (the item window's close, a step) shows nothing. The gate lets
  // go at its end (nullptr), before it shows them; a gate taken away mid-way holds nothing.
  virtual void holdPan(const Clip* gate) = 0;
  // True once Reset() has run: nothing is given any more.
  virtual bool ended() const = 0;
  // The flag that every giver sets (empty: the stage gives no items).
  virtual const std::string& itemFlag() const = 0;

  virtual int get(std::string_view name) const = 0;
  bool flag(std::string_view name) const { return get(name) != 0; }
  virtual void set(std::string_view name, int v) = 0;
  virtual const std::vector<int>& list(std::string_view name) const = 0;
  virtual void append(std::string_view name, int v) = 0;

  // A named operation of the scene: "Reset", "btnOn", "btnOff", a merge ("itm") or one of the
  // stage's own; false when the scene has none of that name.
  virtual bool call(std::string_view op) = 0;
};

// The scene that a clip belongs to: its nearest ancestor that is one.
SceneContract* sceneOf(const Clip& c);
// The controller that a clip belongs to: its nearest StageController ancestor.
StageController* controllerOf(const Clip& c);

}  // namespace pel
