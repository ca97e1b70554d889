#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/Services.h"

namespace pel {

// A silent sound service that remembers everything asked of it (headless runs and tests).
// A music channel completes after loops × framesPerLoop frames (at least one loop) with
// SoundComplete.
class RecordingSound : public SoundService, public FrameClient {
 public:
  // `knownEffects` are the effect names that exist; an empty set accepts every name.
  RecordingSound(EventSink& sink, Log* log, const std::set<std::string>& knownEffects);

  void playEffect(std::string_view name) override;
  MusicChannel* playMusic(std::string_view file, double startMs, int loops) override;
  void stop(MusicChannel* channel) override;
  void setVolume(double v) override;
  double volume() const override { return volume_; }
  void setAmbientMode() override { ambient_ = true; }

  void onFrame() override;

  void setFramesPerLoop(int frames) { framesPerLoop_ = frames > 0 ? frames : 1; }
  // Every effect played, in order.
  const std::vector<std::string>& effects() const { return effects_; }
  // The effects played since `cursor`, which moves to the end.
  std::vector<std::string> effectsSince(std::size_t& cursor) const;
  // True while some music channel has loops left to play.
  bool musicPlaying() const;
  const std::string& musicFile() const { return musicFile_; }  // the last music started
  int musicLoops() const { return musicLoops_; }
  int musicStarts() const { return musicStarts_; }
  double lastStartMs() const { return lastStartMs_; }
  bool ambientMode() const { return ambient_; }

 private:
  struct Channel : MusicChannel {
    std::string file;
    int framesLeft = 0;
    bool playing = true;
  };

  EventSink& sink_;
  Log* log_;
  std::set<std::string> known_;
  std::set<std::string> reportedUnknown_;
  std::vector<std::string> effects_;
  std::map<MusicChannel*, std::unique_ptr<Channel>> channels_;
  int framesPerLoop_ = 600;
  std::string musicFile_;
  int musicLoops_ = 0;
  int musicStarts_ = 0;
  double lastStartMs_ = 0;
  double volume_ = 1;
  bool ambient_ = false;
};

}  // namespace pel
