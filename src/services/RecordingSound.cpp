/*
 * Plays nothing: effects are appended to a list, and each music start creates a channel that
 * counts down by one per onFrame. At zero the channel stops playing and SoundComplete is posted to
 * the sink for that channel. The channel stays in channels_ after that, until stop removes it.
 */
#include "services/RecordingSound.h"

#include <algorithm>

namespace pel {

RecordingSound::RecordingSound(EventSink& sink, Log* log, const std::set<std::string>& known)
    : sink_(sink), log_(log), known_(known) {}

void RecordingSound::playEffect(std::string_view name) {
  std::string n(name);
  if (!known_.empty() && !known_.count(n)) {
    // insert().second is true only the first time, so an unknown name is logged once.
    if (reportedUnknown_.insert(n).second && log_)
      log_->warn("sound: no effect named \"" + n + "\"");
    return;
  }
  effects_.push_back(std::move(n));
}

std::vector<std::string> RecordingSound::effectsSince(std::size_t& cursor) const {
  std::size_t from = std::min(cursor, effects_.size());
  cursor = effects_.size();
  return {effects_.begin() + static_cast<std::ptrdiff_t>(from), effects_.end()};
}

MusicChannel* RecordingSound::playMusic(std::string_view file, double startMs, int loops) {
  auto ch = std::make_unique<Channel>();
  ch->file = std::string(file);
  // With loops 3 and 600 frames per loop the count is 1800; loops of 0 or less count as one.
  ch->framesLeft = std::max(1, loops) * framesPerLoop_;
  musicFile_ = ch->file;
  musicLoops_ = loops;
  ++musicStarts_;
  lastStartMs_ = startMs;
  // Taken before the move, which leaves ch empty.
  MusicChannel* key = ch.get();
  channels_.emplace(key, std::move(ch));
  return key;
}

void RecordingSound::stop(MusicChannel* channel) {
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  sink_.forget(channel);
  channels_.erase(it);
}

void RecordingSound::setVolume(double v) {
  volume_ = std::clamp(v, 0.0, 1.0);
}

void RecordingSound::onFrame() {
  for (auto& [ptr, ch] : channels_) {
    if (!ch->playing || --ch->framesLeft > 0) continue;
    ch->playing = false;
    Event ev;
    ev.kind = EventKind::SoundComplete;
    sink_.post(ptr, ev);
  }
}

bool RecordingSound::musicPlaying() const {
  return std::any_of(channels_.begin(), channels_.end(),
                     [](const auto& kv) { return kv.second->playing; });
}

}  // namespace pel
