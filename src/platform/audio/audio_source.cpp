#include "platform/audio.h"

namespace engine {

namespace {

audio::Output* CurrentOutput() { return Engine::HasCurrent() ? Engine::Current().GetSystem<audio::Output>() : nullptr; }

}  // namespace

void AudioSource::SetVolume(float v) {
  volume_ = math::Clamp01(v);
  // Without a voice the volume is just kept, and the next Play passes it on.
  if (audio::Output* out = CurrentOutput(); out && voice_) out->SetVolume(voice_, volume_);
}

void AudioSource::Play() {
  Stop();
  if (!clip) {
    Log("AudioSource on '" + EscapeForLog(gameObject().name()) + "': no clip to play");
    return;
  }
  bool coming;
  auto data = clip->data(coming);
  if (!data) {
    waitingForClip_ = coming;  // Update starts it
    return;
  }
  audio::Output* out = CurrentOutput();
  if (!out) {
    static bool reported = false;
    if (!reported) Log("AudioSource: the engine has no audio output; sounds stay silent");
    reported = true;
    return;
  }
  voice_ = out->Start(std::move(data), loop, volume_);
}

void AudioSource::Stop() {
  waitingForClip_ = false;
  if (!voice_) return;
  if (audio::Output* out = CurrentOutput()) out->Stop(voice_);
  voice_ = 0;
}

bool AudioSource::isPlaying() const {
  if (waitingForClip_) return true;
  audio::Output* out = CurrentOutput();
  return voice_ && out && out->IsPlaying(voice_);
}

void AudioSource::Update() {
  if (waitingForClip_) Play();
}

void AudioSource::OnEnable() {
  // A source added from code has no clip yet when it wakes: nothing to say about that.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Describe(Fields& f) {
  f("clip", clip);
  f("loop", loop);
  f("playOnAwake", playOnAwake);
  f("volume", volume_);
}

}  // namespace engine
