#include "platform/sdl/mixer_audio.h"

#include <cstring>
#include <filesystem>

namespace engine::sdl {

namespace {

constexpr int kFirstChannels = 16;

// Without /dev/snd no ALSA device can open, and SDL's ALSA driver takes a tenth of a second
// at every start to find that out: on such a machine only a sound server is tried (an
// SDL_AUDIODRIVER from the environment still wins).
void SkipAlsaWithoutSoundCards() {
  if (!std::filesystem::exists("/dev/snd")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio");
}

// On failure the audio subsystem is shut down again, so that Open can try once more with another
// driver.
bool OpenDevice(SDL_AudioSpec& spec) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(engine::audio::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int channels = 0;
  // The device may have settled on other values than those asked for; ChunkFor converts to the
  // ones noted here.
  Mix_QuerySpec(&spec.freq, &spec.format, &channels);
  spec.channels = static_cast<Uint8>(channels);
  return true;
}

}  // namespace

std::shared_ptr<MixerAudio> MixerAudio::Open() {
  std::shared_ptr<MixerAudio> audio(new MixerAudio());
  SkipAlsaWithoutSoundCards();
  if (!OpenDevice(audio->spec_)) {
    // Copied now, because the second attempt may replace SDL's error text.
    std::string why = SDL_GetError();
    // Above an SDL_AUDIODRIVER from the environment: that driver is the one that failed.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!OpenDevice(audio->spec_)) {
      engine::Log("Audio: no sound device (" + why + ") and no dummy driver (" + SDL_GetError() + "); no sound");
      return nullptr;
    }
    engine::Log("Audio: no sound device (" + engine::EscapeForLog(why) + "); playing silently on SDL's dummy driver");
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  audio->driver_ = driver ? driver : "";
  Mix_AllocateChannels(kFirstChannels);
  audio->channelVoice_.assign(kFirstChannels, 0);
  return audio;
}

MixerAudio::~MixerAudio() {
  // Playback has to end before the chunks are freed, as the mixer reads their samples while it
  // plays.
  Mix_HaltChannel(-1);
  for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkFor(const std::shared_ptr<const engine::audio::ClipData>& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second.chunk;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, engine::audio::kSampleRate, spec_.format, spec_.channels, spec_.freq) <
      0) {
    engine::Log("Audio: cannot convert '" + engine::EscapeForLog(clip->name) + "' for the device: " + SDL_GetError());
    return nullptr;
  }
  Chunk c;
  const std::size_t inBytes = clip->samples().size() * sizeof(float);
  cvt.len = static_cast<int>(inBytes);
  c.samples.resize(inBytes * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(c.samples.data(), clip->samples().data(), inBytes);
  cvt.buf = c.samples.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    engine::Log("Audio: cannot convert '" + engine::EscapeForLog(clip->name) + "' for the device: " + SDL_GetError());
    return nullptr;
  }
  c.samples.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  c.samples.shrink_to_fit();  // the conversion's working room is not kept for the music's length
  c.chunk = Mix_QuickLoad_RAW(c.samples.data(), static_cast<Uint32>(c.samples.size()));
  if (!c.chunk) return nullptr;
  return chunks_.emplace(clip, std::move(c)).first->second.chunk;
}

MixerAudio::Voice MixerAudio::Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop, float volume) {
  if (!clip || clip->length() <= 0) return 0;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) {
    // Every channel is busy: the game's sound pool only grows, and so do we.
    int count = static_cast<int>(channelVoice_.size()) * 2;
    Mix_AllocateChannels(count);
    channelVoice_.resize(static_cast<std::size_t>(count), 0);
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
  }
  Mix_Volume(channel, static_cast<int>(math::Clamp01(volume) * MIX_MAX_VOLUME + 0.5f));
  if (paused_) Mix_Pause(channel);
  Voice v = next_++;
  channelVoice_[static_cast<std::size_t>(channel)] = v;
  return v;
}

int MixerAudio::ChannelOf(Voice v) const {
  for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch)
    if (v && channelVoice_[ch] == v) return static_cast<int>(ch);
  return -1;
}

void MixerAudio::Stop(Voice v) {
  int channel = ChannelOf(v);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channelVoice_[static_cast<std::size_t>(channel)] = 0;
}

void MixerAudio::SetVolume(Voice v, float volume) {
  int channel = ChannelOf(v);
  if (channel >= 0) Mix_Volume(channel, static_cast<int>(math::Clamp01(volume) * MIX_MAX_VOLUME + 0.5f));
}

bool MixerAudio::IsPlaying(Voice v) const {
  int channel = ChannelOf(v);
  // A voice that ran out keeps its entry until its channel is reused, so the mixer has to be asked
  // as well.
  return channel >= 0 && Mix_Playing(channel) && (paused_ || !Mix_Paused(channel));
}

void MixerAudio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    Mix_Pause(-1);
  } else {
    Mix_Resume(-1);
  }
}

}  // namespace engine::sdl
