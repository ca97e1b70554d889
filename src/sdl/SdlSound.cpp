/*
 * Plays effects and one music at a time through SDL_mixer, and keeps accepting calls when there is
 * no sound. Files are loaded on first use and cached by name, failures included, as null entries.
 * The audio thread only raises an atomic flag when music ends; onFrame() picks it up and posts the
 * completion, so the event sink is not called from that thread. Channels handed out by playMusic()
 * stay owned here until stop() or destruction.
 */
#include "sdl/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace pel {

namespace {

// Set on the audio thread when the music stops; read on the main thread in onFrame().
std::atomic<bool> musicFinished{false};

void SDLCALL onMusicFinished() {
  musicFinished.store(true);
}

// Maps 0 to 1 onto the mixer's 0 to 128, so 0.5 gives 64.
int mixVolume(double v) {
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

SdlSound::SdlSound(EventSink& sink, Log* log, std::string contentDir)
    : sink_(sink), log_(log), contentDir_(std::move(contentDir)) {
  if (contentDir_.empty()) contentDir_.push_back('.');
  audioInit_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!audioInit_) {
    warnOnce("open", std::string("sound: no audio device (") + SDL_GetError() +
                         "); the game runs silently");
    return;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    warnOnce("open", std::string("sound: the audio device cannot be opened (") + Mix_GetError() +
                         "); the game runs silently");
    return;
  }
  open_ = true;
  musicFinished.store(false);
  Mix_HookMusicFinished(&onMusicFinished);
}

SdlSound::~SdlSound() {
  // Unhooks the callback before halting, so this halt raises no flag. Music and chunks are freed
  // while the device is still open. If only opening the device failed, the subsystem is still shut
  // down below.
  if (open_) {
    Mix_HookMusicFinished(nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    for (auto& [name, m] : music_)
      if (m) Mix_FreeMusic(m);
    for (auto& [name, c] : chunks_)
      if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
  }
  if (audioInit_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlSound::warnOnce(const std::string& key, const std::string& msg) {
  if (warned_.insert(key).second && log_) log_->warn(msg);
}

void SdlSound::playEffect(std::string_view name) {
  std::string n(name);
  effects_.push_back(n);
  if (!open_) return;
  auto it = chunks_.find(n);
  if (it == chunks_.end()) {
    std::string path = contentDir_ + "/sounds/" + n + ".wav";
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c)
      warnOnce("effect:" + n,
               "sound: the effect \"" + n + "\" cannot be played (" + Mix_GetError() + ")");
    // A failed load is stored as null too, so the file is not tried again.
    it = chunks_.emplace(n, c).first;
  }
  if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

void SdlSound::haltCurrent() {
  if (!current_) return;
  // This music is ended on purpose: its channel gets no completion.
  current_->playing = false;
  current_ = nullptr;
  if (open_) Mix_HaltMusic();
  // Halting may itself raise the flag, so it is cleared after the halt.
  musicFinished.store(false);
}

// Returns a registered channel even when nothing can play; such a channel gets no completion. A
// loop count of 0 or less plays once.
MusicChannel* SdlSound::playMusic(std::string_view file, double startMs, int loops) {
  haltCurrent();
  auto ch = std::make_unique<Channel>();
  Channel* raw = ch.get();
  channels_.emplace(raw, std::move(ch));
  musicFile_ = std::string(file);
  musicLoops_ = loops;
  ++musicStarts_;
  lastStartMs_ = startMs;
  if (!open_) return raw;

  auto it = music_.find(file);
  if (it == music_.end()) {
    std::string path = contentDir_ + "/" + musicFile_;
    Mix_Music* m = Mix_LoadMUS(path.c_str());
    if (!m)
      warnOnce("music:" + musicFile_, "sound: the music " + path + " cannot be played (" +
                                          Mix_GetError() + "); going on without it");
    it = music_.emplace(musicFile_, m).first;
  }
  if (!it->second) return raw;
  musicFinished.store(false);
  // The mixer counts plays: 1 plays the music once.
  if (Mix_PlayMusic(it->second, std::max(1, loops)) != 0) {
    warnOnce("music:" + musicFile_, "sound: the music " + musicFile_ + " cannot be played (" +
                                        Mix_GetError() + "); going on without it");
    return raw;
  }
  // The position applies to music already started, and is in seconds: 1500 ms becomes 1.5.
  if (startMs > 0) Mix_SetMusicPosition(startMs / 1000.0);
  raw->playing = true;
  current_ = raw;
  return raw;
}

void SdlSound::stop(MusicChannel* channel) {
  // The pointer is only looked up, not dereferenced, so null or an already stopped channel is
  // ignored.
  auto it = channels_.find(channel);
  if (it == channels_.end()) return;
  if (current_ == it->second.get()) haltCurrent();
  sink_.forget(channel);
  channels_.erase(it);
}

void SdlSound::setVolume(double v) {
  volume_ = std::clamp(v, 0.0, 1.0);
  if (!open_) return;
  Mix_Volume(-1, mixVolume(volume_));
  Mix_VolumeMusic(mixVolume(volume_));
}

void SdlSound::onFrame() {
  // Reading and clearing in one step handles each raised flag once.
  if (!musicFinished.exchange(false)) return;
  // The flag may be left over from music halted on purpose; only music that is no longer
  // playing has completed.
  if (!current_ || Mix_PlayingMusic()) return;
  Channel* done = current_;
  done->playing = false;
  current_ = nullptr;
  Event ev;
  ev.kind = EventKind::SoundComplete;
  sink_.post(done, ev);
}

}  // namespace pel
