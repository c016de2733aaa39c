// The game's sounds, made from code at start instead of shipped as files: each clip is a
// short recipe of tones (an oscillator with a pitch sweep and an envelope) and noise, and
// the music a longer one, composed in sections.
//
// Clip names are the sound table's names, and the clips are listed in the table's order:
// entry k of kClipNames is the clip of the sound with value k.
#pragma once

#include <array>
#include <string_view>
#include <thread>
#include <vector>

namespace sound::synth {

inline constexpr std::array<std::string_view, 19> kClipNames = {
    "_Main",
    "_ui_click_basic",
    "_ui_click_gamePlay",
    "_shoot",
    "_fusion",
    "_die",
    "_sizeChange_up",
    "_sizeChange_down",
    "_hit_none",
    "_hit_bounce",
    "_hit_stick",
    "_pass_oneWay",
    "_hit_oneWay",
    "_pass_velocity_slow",
    "_pass_velocity_fast",
    "_ui_stageClear",
    "_destroy_basic",
    "_destroy_die",
    "_destroy_sizeChange",
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sounding layer of a clip.
struct Tone {
  Wave wave = Wave::Sine;
  float start = 0;  // seconds into the clip
  float duration = 0.1f;
  float fromHz = 440;  // pitch at the start, sweeping exponentially to toHz
  float toHz = 440;
  float gain = 1;
  float attack = 0.005f;  // seconds of linear rise
  // Shape of the fall to silence over the rest of the tone: 1 is linear, higher is more
  // percussive.
  float decayCurve = 2;
  float vibratoHz = 0;     // pitch wobble rate
  float vibratoDepth = 0;  // as a fraction of the pitch
  // Noise only: one-pole low-pass cutoff in Hz; 0 leaves the noise white.
  float lowpassHz = 0;
};

struct Recipe {
  float length = 0.2f;  // seconds
  // A looping clip is rendered around a circle: what rings past the end sounds again from
  // the start, so the seam is as smooth as any other instant.
  bool loop = false;
  // Level after rendering: the loudest tenth of a second is brought to `loudness` (dB of
  // its RMS against full scale), unless that would take a sample above `ceiling`, which
  // then sets the level. The ceiling leaves room for several sounds at once and for the
  // peaks that fall between samples.
  float loudness = -20;
  float ceiling = 0.35f;
  std::vector<Tone> tones;
};

// The recipe of a clip by name; false for a name outside kClipNames.
bool FindRecipe(std::string_view name, Recipe& out);

// Renders a recipe to mono samples at engine::audio::kSampleRate; Frames(recipe) of them.
std::vector<float> Render(const Recipe& recipe);
std::size_t Frames(const Recipe& recipe);

// Registers every clip of kClipNames with engine::audio::RegisterClip, each rendered when
// its samples are first asked for.
void RegisterGameClips();
// Renders every registered game clip now (on the calling thread), so that a device playing
// them never waits for one at its first sound.
void RenderGameClips();
// The same, but the looping clips (the music: the better part of a second of work) are left
// to the returned thread, which registers them again, made. Until then they are expected
// (engine::audio::ExpectClip): a source asked to play one waits and starts it once it is
// there. Keep the thread until the game ends.
std::jthread RenderGameClipsMusicLater();

}  // namespace sound::synth
