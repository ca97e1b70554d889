#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/Services.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace pel {

// Sound through SDL2_mixer. Effects are content/sounds/<name>.wav, loaded on first use;
// music files are under content/. Only one music plays at a time: starting another one ends
// the previous channel without a completion. When the audio device cannot be opened, or a
// file cannot be played, this is reported once and the game goes on silently.
class SdlSound : public SoundService, public FrameClient {
 public:
  SdlSound(EventSink& sink, Log* log, std::string contentDir);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  void playEffect(std::string_view name) override;
  MusicChannel* playMusic(std::string_view file, double startMs, int loops) override;
  void stop(MusicChannel* channel) override;
  void setVolume(double v) override;
  double volume() const override { return volume_; }
  void setAmbientMode() override {}

  // Posts SoundComplete on the main thread once the mixer reports the music ended.
  void onFrame() override;

  bool silent() const { return !open_; }
  const std::vector<std::string>& effects() const { return effects_; }
  bool musicPlaying() const { return current_ && current_->playing; }
  const std::string& musicFile() const { return musicFile_; }
  int musicLoops() const { return musicLoops_; }
  int musicStarts() const { return musicStarts_; }
  double lastStartMs() const { return lastStartMs_; }

 private:
  struct Channel : MusicChannel {
    bool playing = false;  // on the mixer now, a completion still to come
  };
  void haltCurrent();
  void warnOnce(const std::string& key, const std::string& msg);

  EventSink& sink_;
  Log* log_;
  std::string contentDir_;
  bool audioInit_ = false;
  bool open_ = false;
  double volume_ = 1;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;  // nullptr: cannot be loaded
  std::map<std::string, _Mix_Music*, std::less<>> music_;
  std::map<MusicChannel*, std::unique_ptr<Channel>> channels_;
  Channel* current_ = nullptr;
  std::set<std::string> warned_;
  std::vector<std::string> effects_;
  std::string musicFile_;
  int musicLoops_ = 0;
  int musicStarts_ = 0;
  double lastStartMs_ = 0;
};

}  // namespace pel
