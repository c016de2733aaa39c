/*
 * Keeps a map of voices in which being present means playing; Stop and EndFrame remove entries,
 * and SetVolume on an ended voice does nothing.
 */
#include "platform/headless/headless_audio.h"

#include <cmath>

namespace engine::headless {

HeadlessAudio::Voice HeadlessAudio::Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop,
                                          float volume) {
  Voice v = next_++;
  voices_[v] = VoiceState{std::move(clip), loop, math::Clamp01(volume), 0};
  return v;
}

void HeadlessAudio::Stop(Voice v) { voices_.erase(v); }

void HeadlessAudio::SetVolume(Voice v, float volume) {
  if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = math::Clamp01(volume);
}

bool HeadlessAudio::IsPlaying(Voice v) const { return voices_.count(v) > 0; }

void HeadlessAudio::EndFrame(engine::Engine& e) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    VoiceState& s = it->second;
    double length = s.clip ? s.clip->length() : 0.0;
    s.position += e.unscaledDeltaTime();
    if (s.position < length) {
      ++it;
    } else if (s.loop && length > 0) {
      // With a 2 s clip, position 2.5 wraps to 0.5. The length check keeps fmod from a zero
      // divisor; a voice without a clip is erased below even when looping.
      s.position = std::fmod(s.position, length);
      ++it;
    } else {
      it = voices_.erase(it);
    }
  }
}

}  // namespace engine::headless
