#pragma once

#include <string>

#include "runtime/Clip.h"
#include "runtime/Services.h"

namespace pel {

class SaveData;

// `bgmc`: what runs under every screen from the first "home" on: the banner ad, the endless
// background music under the mute setting, the pause while in the background and the touch
// ripple. Frame 1 = on, frame 2 = off.
class ShellClip : public Clip {
 public:
  explicit ShellClip(const ClipInit& init);
  bool field(std::string_view name, std::string& out) const override;

  // Applies the saved mute setting to the global volume.
  void SoundSwich();
  // Stops listening to the application's activate and deactivate events.
  void moff();

  int sw = 0, sh = 0;  // read on each entry of frame 1 and again when the banner arrives
  std::string appid;
  SaveData* so = nullptr;
  std::string bgm;  // the music file; empty while off
  MusicChannel* bgm_channel = nullptr;
  bool sound = false;

 private:
  void frame1();
  void frame2();
  void onAdLoaded(const Event& ev);
  void onDeactivate();
  void onActivate();
  void Pause();
  void unPause();
  void rePlayBGM();
  void onTouchBegin(const Event& ev);
  void startMusic();
};

}  // namespace pel
