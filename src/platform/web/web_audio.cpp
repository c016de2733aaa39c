#include "platform/web/web_audio.h"

#include <emscripten.h>

#include "platform/engine.h"

// The JavaScript side keeps the context, the buffers by number and the voices by number.
// A voice's `until` is when it ends by itself (performance.now() milliseconds), Infinity
// for a loop.
// clang-format off
EM_JS(int, twinorbs_audio_open, (), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  const audio = {context : new Context(), buffers : [], voices : new Map(), paused : false};
  const wake = () => {
    if (!audio.paused) audio.context.resume();
  };
  for (const name of ["pointerdown", "touchstart", "touchend", "mousedown", "keydown"])
    window.addEventListener(name, wake, {capture : true, passive : true});
  Module.twinorbsAudio = audio;
  return 1;
});

EM_JS(void, twinorbs_audio_close, (), {
  Module.twinorbsAudio.context.close();
  Module.twinorbsAudio = null;
});

EM_JS(int, twinorbs_audio_buffer, (const float* samples, int count, int rate), {
  const audio = Module.twinorbsAudio;
  const buffer = audio.context.createBuffer(1, Math.max(count, 1), rate);
  buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
  audio.buffers.push(buffer);
  return audio.buffers.length - 1;
});

EM_JS(void, twinorbs_audio_start, (double voice, int buffer, int loop, float volume), {
  const audio = Module.twinorbsAudio;
  const data = audio.buffers[buffer];
  const v = {until : loop ? Infinity : performance.now() + data.duration * 1000, source : null, gain : null};
  if (loop || audio.context.state === "running") {
    v.gain = audio.context.createGain();
    v.gain.gain.value = volume;
    v.gain.connect(audio.context.destination);
    v.source = audio.context.createBufferSource();
    v.source.buffer = data;
    v.source.loop = !!loop;
    v.source.connect(v.gain);
    v.source.onended = () => { audio.voices.delete(voice); };
    v.source.start();
  }
  audio.voices.set(voice, v);
});

EM_JS(void, twinorbs_audio_stop, (double voice), {
  const audio = Module.twinorbsAudio;
  const v = audio.voices.get(voice);
  if (!v) return;
  audio.voices.delete(voice);
  if (v.source) v.source.stop();
});

EM_JS(void, twinorbs_audio_volume, (double voice, float volume), {
  const v = Module.twinorbsAudio.voices.get(voice);
  if (v && v.gain) v.gain.gain.value = volume;
});

EM_JS(int, twinorbs_audio_playing, (double voice), {
  const audio = Module.twinorbsAudio;
  const v = audio.voices.get(voice);
  if (!v) return 0;
  if (audio.paused || performance.now() < v.until) return 1;
  audio.voices.delete(voice);
  return 0;
});

EM_JS(void, twinorbs_audio_pause, (int paused), {
  const audio = Module.twinorbsAudio;
  audio.paused = !!paused;
  if (paused) {
    audio.context.suspend();
    audio.pausedAt = performance.now();
  } else {
    // The voices' ends move on by the time the page was away.
    const away = performance.now() - (audio.pausedAt || performance.now());
    for (const v of audio.voices.values()) v.until += away;
    audio.context.resume();
  }
});
// clang-format on

namespace engine::web {

std::shared_ptr<WebAudio> WebAudio::Open() {
  if (!twinorbs_audio_open()) {
    engine::Log("Audio: the browser has no Web Audio; no sound");
    return nullptr;
  }
  return std::shared_ptr<WebAudio>(new WebAudio());
}

WebAudio::~WebAudio() { twinorbs_audio_close(); }

int WebAudio::BufferFor(const std::shared_ptr<const engine::audio::ClipData>& clip) {
  auto it = buffers_.find(clip);
  if (it != buffers_.end()) return it->second;
  const int buffer = twinorbs_audio_buffer(clip->samples().data(), static_cast<int>(clip->samples().size()),
                                           engine::audio::kSampleRate);
  buffers_.emplace(clip, buffer);
  return buffer;
}

// Voice numbers cross to JavaScript as doubles, exact far beyond any run's count.
WebAudio::Voice WebAudio::Start(std::shared_ptr<const engine::audio::ClipData> clip, bool loop, float volume) {
  if (!clip) return 0;
  const Voice v = next_++;
  twinorbs_audio_start(static_cast<double>(v), BufferFor(clip), loop ? 1 : 0, volume);
  return v;
}

void WebAudio::Stop(Voice v) { twinorbs_audio_stop(static_cast<double>(v)); }

void WebAudio::SetVolume(Voice v, float volume) { twinorbs_audio_volume(static_cast<double>(v), volume); }

bool WebAudio::IsPlaying(Voice v) const { return twinorbs_audio_playing(static_cast<double>(v)) != 0; }

void WebAudio::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  twinorbs_audio_pause(paused ? 1 : 0);
}

}  // namespace engine::web
