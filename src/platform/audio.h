// Sound: clips of sample data, the audio sources that play them, and listeners.
//
// Clips are registered once by name (the game's sounds are synthesized at start) and
// referred to from scenes through AudioClip components. An AudioSource plays one clip at a
// time through the audio output of the current engine (a backend system: the desktop
// mixer, or the headless stand-in that plays nothing but keeps time). Playback runs in
// real time, unaffected by the game's time scale.
//
// The game's sounds are not placed in space: every source is heard at its own volume,
// wherever it sits. AudioListener components mark where the scene listens from and can be
// switched on and off, but do not change what is heard.
//
// Main thread only, except where a comment says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace engine {

// Registers AudioClip, AudioSource and AudioListener. Idempotent.
void RegisterAudioComponents();

namespace audio {

// Every clip is mono, 32-bit float samples in -1..1 at this rate.
inline constexpr int kSampleRate = 44100;

// A clip's length is known from the start; its samples may be made only when first asked
// for. The game's music takes most of a second to synthesize in a debug build, and a run
// that only keeps time (headless) never needs a sample of it.
class ClipData {
 public:
  using Render = std::function<std::vector<float>()>;
  ClipData(std::string name, std::vector<float> samples);
  // `render` must return exactly `frames` samples; it runs once, on the first samples().
  ClipData(std::string name, std::size_t frames, Render render);

  const std::string name;
  float length() const { return static_cast<float>(frames_) / kSampleRate; }
  // Any thread; the first caller renders, the others wait for it.
  const std::vector<float>& samples() const;

 private:
  std::size_t frames_;
  mutable std::once_flag rendered_;
  mutable Render render_;
  mutable std::vector<float> samples_;
};

// Registering a name again replaces the clip for sources that start playing from then on.
// Any thread.
void RegisterClip(std::string name, std::vector<float> samples);
// The same for a clip rendered on first use (see ClipData).
void RegisterClip(std::string name, std::size_t frames, ClipData::Render render);
// Null for an unknown name. The clip stays valid for as long as the pointer is held.
// Any thread.
std::shared_ptr<const ClipData> FindClip(std::string_view name);
// Says that a clip of this name is being made on another thread and will be registered,
// made: until it is, a source asked to play it waits and starts it once it is there. Any
// thread.
void ExpectClip(std::string name);
// FindClip for a source about to play: null, and `expected` true, while the clip is
// expected, read at the same instant.
std::shared_ptr<const ClipData> FindClip(std::string_view name, bool& expected);

// What a backend implements to make sources audible. Added to the engine as a system;
// sources find it with Engine::GetSystem<audio::Output>().
class Output : public System {
 public:
  using Voice = std::uint64_t;  // 0 is never a voice
  // Starts the clip; returns the new voice.
  virtual Voice Start(std::shared_ptr<const ClipData> clip, bool loop, float volume) = 0;
  // Stopping a finished or unknown voice does nothing.
  virtual void Stop(Voice v) = 0;
  // Volume 0..1 of a voice that is still playing.
  virtual void SetVolume(Voice v, float volume) = 0;
  // True until the voice is stopped or, when it does not loop, reaches its end. A voice
  // that the device holds paused does not count as playing.
  virtual bool IsPlaying(Voice v) const = 0;
};

}  // namespace audio

// A clip as a scene refers to it: an object of the scene carries one AudioClip component
// per sound, and sources and sound tables point at those objects.
class AudioClip : public Component {
 public:
  // Name of the registered clip ("_Main", "_shoot", ...).
  std::string sound;

  // The registered clip; null (with one log line per name) when none has that name.
  std::shared_ptr<const audio::ClipData> data() const;
  // The same; null and `coming` true (nothing logged) while the clip is still being made.
  std::shared_ptr<const audio::ClipData> data(bool& coming) const;
  // Seconds; 0 when the clip is unknown.
  float length() const;

  void Describe(Fields& f) override;
};

class AudioSource : public Behaviour {
 public:
  Ref<AudioClip> clip;
  bool loop = false;
  // Start playing whenever the object becomes active (and the source is enabled), when a
  // clip is set.
  bool playOnAwake = true;

  float volume() const { return volume_; }
  // Clamped to 0..1; a playing sound changes at once.
  void SetVolume(float v);

  // Starts the clip from its beginning, cutting what this source played before. Without a
  // clip, or without an audio output, nothing plays (one log line). A clip still being made
  // (audio::ExpectClip) starts once it is there, and the source counts as playing until then.
  void Play();
  void Stop();
  bool isPlaying() const;

  void Update() override;
  void OnEnable() override;
  // A source that is disabled, deactivated or destroyed falls silent.
  void OnDisable() override;
  void OnDestroy() override;
  void Describe(Fields& f) override;

 private:
  float volume_ = 1;
  audio::Output::Voice voice_ = 0;
  bool waitingForClip_ = false;
};

// Where the scene listens from; usually on a camera. Only its enabled flag matters.
class AudioListener : public Behaviour {};

}  // namespace engine
