#pragma once

#include "runtime/Clip.h"

namespace pel {

// The album of failure endings: page 1 `room1` (kinds 1 .. 12) and page 2 `room2` (13 .. 21)
// slide sideways, eased, by the arrows of the strip `ss` and by horizontal swipes; `plof1Mc`
// shows the detail of one kind above them. The album works in gesture mode while it is shown.
class AlbumScreen : public Clip {
 public:
  explicit AlbumScreen(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  // Leaving the album: arrows, swipes and the easing off, touch-point mode again.
  void Reset();
  // The pages at the current page at once.
  void fMove();

  int pMax = 2;
  int p = 1;
  double textCalm = 1.8;  // each eased frame closes 1/textCalm of the remaining distance
  int w = 720;            // page pitch
  // Closer than this to its target, a sliding page settles on it.
  static constexpr double kSettle = 0.5;

 private:
  void frame1();
  void rightBtnClick();
  void leftBtnClick();
  void onSwipe(const Event& ev);
  void eMove();
  void nextPage();
  void previousPage();
  double target() const { return -w * (p - 1.0); }
  void placeFollowers();
};

}  // namespace pel
