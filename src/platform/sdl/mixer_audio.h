// Sound on the desktop, over SDL2_mixer: every voice is a mixer channel. When no sound
// device opens, the mixer runs on SDL's silent dummy driver instead (one log line says so),
// so voices still start, run in real time and end; the game never fails for lack of sound.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace engine::sdl {

class MixerAudio final : public engine::audio::Output {
 public:
  // Opens the sound device, or the dummy driver when that fails. Null, with one log line,
  // only when not even the dummy driver opens.
  static std::shared_ptr<MixerAudio> Open();
  ~MixerAudio() override;

  Voice Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop, float volume) override;
  void Stop(Voice v) override;
  void SetVolume(Voice v, float volume) override;
  // A channel the mixer holds paused still counts as playing there; here it does not,
  // except while the whole output is paused.
  bool IsPlaying(Voice v) const override;

  // Holds every voice where it is, and starts new ones held, until unpaused; voices that
  // were playing still count as playing meanwhile, so nobody takes their place.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }

  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driver() const { return driver_; }
  // The mixer channel of a playing voice, -1 for none.
  int ChannelOf(Voice v) const;

 private:
  struct Chunk {
    std::vector<Uint8> samples;  // in the device's format
    Mix_Chunk* chunk = nullptr;
  };
  MixerAudio() = default;
  Mix_Chunk* ChunkFor(const std::shared_ptr<const engine::audio::ClipData>& clip);

  std::string driver_;
  SDL_AudioSpec spec_{};
  // Keyed by the clip itself: a clip registered again under the same name is a new clip.
  std::map<std::shared_ptr<const engine::audio::ClipData>, Chunk> chunks_;
  std::vector<Voice> channelVoice_;  // the voice each channel plays, 0 for none
  Voice next_ = 1;
  bool paused_ = false;
};

}  // namespace engine::sdl
