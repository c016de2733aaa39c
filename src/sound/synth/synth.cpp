#include "sound/synth/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>

#include "platform/audio.h"

namespace sound::synth {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Deterministic noise, so every run of the game sounds, and dumps, the same.
class Noise {
 public:
  // A state of zero would stay zero through the shifts and yield a constant, so it is replaced by
  // 1.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The low 24 bits fit a float exactly and map to -1 up to just below 1.
    return static_cast<float>(state_ & 0xFFFFFF) / 0x800000 - 1;
  }

 private:
  std::uint32_t state_;
};

float Oscillate(Wave wave, float phase) {  // phase in cycles, 0..1
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Triangle:
      // Runs from -1 at phase 0 up to 1 at 0.5 and back.
      return 1 - 4 * std::fabs(phase - 0.5f);
    case Wave::Square:
      return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw:
      return 2 * phase - 1;
    case Wave::Noise:
      return 0;
  }
  return 0;
}

// RMS of the loudest tenth of a second (of the whole clip when it is shorter), in steps of
// a hundredth.
float LoudestTenth(const std::vector<float>& s) {
  constexpr std::size_t kStep = engine::audio::kSampleRate / 100, kSteps = 10;
  std::vector<double> energy;  // per hundredth
  for (std::size_t from = 0; from < s.size(); from += kStep) {
    double sum = 0;
    for (std::size_t i = from; i < std::min(from + kStep, s.size()); ++i) sum += double(s[i]) * s[i];
    energy.push_back(sum);
  }
  const std::size_t span = std::min(kSteps, energy.size());
  double window = 0, best = 0;
  for (std::size_t k = 0; k < energy.size(); ++k) {
    window += energy[k];
    if (k >= span) window -= energy[k - span];
    if (k + 1 >= span) best = std::max(best, window);
  }
  const double samples = std::min<double>(double(span * kStep), double(s.size()));
  return static_cast<float>(std::sqrt(best / samples));
}

float Envelope(const Tone& t, float time) {
  // Also keeps a zero duration away from the division below.
  if (time < 0 || time >= t.duration) return 0;
  float rise = t.attack > 0 ? std::min(1.0f, time / t.attack) : 1.0f;
  // The fall runs from the tone's start, not from the end of the attack. With curve 2, half-way
  // through the tone it is 0.25.
  float fall = std::pow(1 - time / t.duration, t.decayCurve);
  return rise * fall;
}

}  // namespace

std::size_t Frames(const Recipe& recipe) {
  const auto total = static_cast<std::size_t>(std::lround(recipe.length * engine::audio::kSampleRate));
  return std::max<std::size_t>(total, 1);
}

std::vector<float> Render(const Recipe& recipe) {
  constexpr int kRate = engine::audio::kSampleRate;
  std::vector<float> out(Frames(recipe), 0.0f);
  std::uint32_t seed = 1;
  for (const Tone& tone : recipe.tones) {
    Noise noise(seed++ * 2654435761u);
    const auto first = static_cast<std::size_t>(std::lround(tone.start * kRate));
    const auto count = static_cast<std::size_t>(std::lround(tone.duration * kRate));
    float phase = 0, filtered = 0;
    float smoothing = tone.lowpassHz > 0 ? 1 - std::exp(-kTwoPi * tone.lowpassHz / kRate) : 1.0f;
    for (std::size_t i = 0; i < count; ++i) {
      float time = static_cast<float>(i) / kRate;
      float u = time / tone.duration;
      float value;
      if (tone.wave == Wave::Noise) {
        filtered += smoothing * (noise.Next() - filtered);
        value = filtered;
      } else {
        float hz = tone.fromHz == tone.toHz ? tone.fromHz : tone.fromHz * std::pow(tone.toHz / tone.fromHz, u);
        if (tone.vibratoDepth > 0) hz *= 1 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * time);
        value = Oscillate(tone.wave, phase);
        phase += hz / kRate;
        phase -= std::floor(phase);
      }
      std::size_t at = first + i;
      if (at >= out.size()) {
        if (!recipe.loop) break;
        at %= out.size();
      }
      out[at] += value * tone.gain * Envelope(tone, time);
    }
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  const float loudest = LoudestTenth(out);
  if (peak <= 0 || loudest <= 0) return out;
  const float gain = std::min(std::pow(10.0f, recipe.loudness / 20) / loudest, recipe.ceiling / peak);
  for (float& s : out) s *= gain;
  return out;
}

void RegisterGameClips() {
  for (std::string_view name : kClipNames) {
    Recipe recipe;
    if (!FindRecipe(name, recipe)) continue;
    const std::size_t frames = Frames(recipe);
    engine::audio::RegisterClip(std::string(name), frames, [recipe = std::move(recipe)] { return Render(recipe); });
  }
}

void RenderGameClips() {
  for (std::string_view name : kClipNames)
    if (auto clip = engine::audio::FindClip(name)) clip->samples();
}

std::jthread RenderGameClipsMusicLater() {
  std::vector<std::pair<std::string, Recipe>> later;
  for (std::string_view name : kClipNames) {
    Recipe recipe;
    if (!FindRecipe(name, recipe)) continue;
    if (recipe.loop) {
      engine::audio::ExpectClip(std::string(name));
      later.emplace_back(std::string(name), std::move(recipe));
    } else if (auto clip = engine::audio::FindClip(name)) {
      clip->samples();
    }
  }
  return std::jthread([later = std::move(later)] {
    for (const auto& [name, recipe] : later) engine::audio::RegisterClip(name, Render(recipe));
  });
}

}  // namespace sound::synth
