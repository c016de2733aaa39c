// The audio output of a game without a sound device. It plays nothing, but every voice
// advances by the frame's unscaled time step at the end of each frame, so whether a sound
// is still playing depends on the frames run and never on the wall clock.
#pragma once

#include <map>

#include "platform/audio.h"

namespace engine::headless {

class HeadlessAudio final : public engine::audio::Output {
 public:
  Voice Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop, float volume) override;
  void Stop(Voice v) override;
  void SetVolume(Voice v, float volume) override;
  bool IsPlaying(Voice v) const override;

  // Advances every voice by e.unscaledDeltaTime(); voices that reach their end stop, and
  // looping ones wrap.
  void EndFrame(engine::Engine& e) override;

  struct VoiceState {
    std::shared_ptr<const engine::audio::ClipData> clip;
    bool loop = false;
    float volume = 1;
    double position = 0;  // seconds into the clip
  };
  // Voices playing now, keyed by voice, oldest first.
  const std::map<Voice, VoiceState>& voices() const { return voices_; }

 private:
  std::map<Voice, VoiceState> voices_;
  Voice next_ = 1;
};

}  // namespace engine::headless
