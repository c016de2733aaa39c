#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "platform/audio.h"
#include "sound/synth/synth.h"

namespace {

using sound::synth::kClipNames;

std::vector<float> Clip(std::string_view name) {
  sound::synth::Recipe recipe;
  EXPECT_TRUE(sound::synth::FindRecipe(name, recipe)) << name;
  return sound::synth::Render(recipe);
}

float Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return static_cast<float>(std::sqrt(sum / s.size()));
}

// Each clip rendered once for the whole run: the music takes a while.
const std::vector<float>& Rendered(std::string_view name) {
  static std::map<std::string, std::vector<float>, std::less<>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(std::string(name), Clip(name)).first;
  return it->second;
}

float Db(double amplitude) { return static_cast<float>(20 * std::log10(std::max(amplitude, 1e-9))); }

// The highest level of the signal between samples too, as a converter would reconstruct it:
// the samples and three points between each pair, by a Hann-windowed sinc over 16 samples.
float TruePeakDb(const std::vector<float>& s) {
  constexpr int kTaps = 8;
  constexpr double kPi = 3.14159265358979323846;
  double taps[3][2 * kTaps];
  for (int phase = 1; phase <= 3; ++phase)
    for (int k = -kTaps + 1; k <= kTaps; ++k) {
      const double x = k - phase / 4.0;  // distance from the point between samples
      const double window = 0.5 + 0.5 * std::cos(kPi * x / kTaps);
      taps[phase - 1][k + kTaps - 1] = std::sin(kPi * x) / (kPi * x) * window;
    }
  double peak = 0;
  const auto n = static_cast<std::ptrdiff_t>(s.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    peak = std::max(peak, double(std::fabs(s[i])));
    for (auto& phase : taps) {
      double v = 0;
      for (int k = -kTaps + 1; k <= kTaps; ++k)
        if (i + k >= 0 && i + k < n) v += phase[k + kTaps - 1] * s[i + k];
      peak = std::max(peak, std::fabs(v));
    }
  }
  return Db(peak);
}

// A filter of two poles and two zeros, normalised by a0.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Loudness as broadcast meters weigh it (the K-weighting of ITU-R BS.1770: a shelf that
// lifts what lies above 1.7 kHz by 4 dB, and a high-pass at 38 Hz), of the loudest 400 ms
// (the whole clip when shorter), in dB against a full-scale sine's -3.
float MomentaryLoudness(const std::vector<float>& s) {
  constexpr double kRate = engine::audio::kSampleRate, kPi = 3.14159265358979323846;
  const double a = std::pow(10.0, 3.999843853973347 / 40), w = 2 * kPi * 1681.974450955533 / kRate;
  const double alpha = std::sin(w) / (2 * 0.7071752369554196), c = std::cos(w), root = 2 * std::sqrt(a) * alpha;
  const double s0 = (a + 1) - (a - 1) * c + root;
  Biquad shelf{a * ((a + 1) + (a - 1) * c + root) / s0, -2 * a * ((a - 1) + (a + 1) * c) / s0,
               a * ((a + 1) + (a - 1) * c - root) / s0, 2 * ((a - 1) - (a + 1) * c) / s0,
               ((a + 1) - (a - 1) * c - root) / s0};
  const double wh = 2 * kPi * 38.13547087602444 / kRate, ah = std::sin(wh) / (2 * 0.5003270373238773),
               ch = std::cos(wh), h0 = 1 + ah;
  Biquad highPass{(1 + ch) / 2 / h0, -(1 + ch) / h0, (1 + ch) / 2 / h0, -2 * ch / h0, (1 - ah) / h0};
  std::vector<double> squared(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double y = highPass(shelf(s[i]));
    squared[i] = y * y;
  }
  const std::size_t window = std::min<std::size_t>(s.size(), static_cast<std::size_t>(0.4 * kRate));
  double sum = 0, best = 0;
  for (std::size_t i = 0; i < squared.size(); ++i) {
    sum += squared[i];
    if (i >= window) sum -= squared[i - window];
    if (i + 1 >= window) best = std::max(best, sum / window);
  }
  return static_cast<float>(-0.691 + 10 * std::log10(std::max(best, 1e-12)));
}

// A few numbers that a listener would tell apart: how long, how loud, how bright (zero
// crossings a second), whether it rises or falls (crossings in the second half over those
// in the first) and where it is loudest.
struct Fingerprint {
  float seconds, rms, crossingsPerSecond, rise, loudestAt;
};

Fingerprint Measure(const std::vector<float>& s) {
  Fingerprint f{static_cast<float>(s.size()) / engine::audio::kSampleRate, Rms(s), 0, 0, 0};
  int halves[2] = {0, 0};
  for (std::size_t i = 1; i < s.size(); ++i) halves[i * 2 / s.size()] += (s[i - 1] < 0) != (s[i] < 0);
  f.crossingsPerSecond = (halves[0] + halves[1]) / f.seconds;
  f.rise = static_cast<float>(halves[1] + 1) / (halves[0] + 1);
  auto loudest = std::max_element(s.begin(), s.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  f.loudestAt = static_cast<float>(loudest - s.begin()) / s.size();
  return f;
}

bool Alike(const Fingerprint& a, const Fingerprint& b) {
  auto close = [](float x, float y, float tolerance) { return std::fabs(x - y) <= tolerance * std::max(x, y); };
  return close(a.seconds, b.seconds, 0.1f) && close(a.rms, b.rms, 0.1f) &&
         close(a.crossingsPerSecond, b.crossingsPerSecond, 0.1f) && close(a.rise, b.rise, 0.2f) &&
         std::fabs(a.loudestAt - b.loudestAt) < 0.1f;
}

TEST(GameSounds, EveryClipSoundsAndStartsAndEndsQuietly) {
  for (std::string_view name : kClipNames) {
    const std::vector<float>& s = Rendered(name);
    ASSERT_GT(s.size(), 1000u) << name;
    EXPECT_GT(Rms(s), 0.01f) << name;
    EXPECT_LE(TruePeakDb(s), -1) << name << ": no clip reaches a peak above -1 dBFS, between samples either";
    if (name == "_Main") continue;
    // Effects fade in and out: no click when they start or stop.
    EXPECT_LT(std::fabs(s.front()), 0.05f) << name;
    EXPECT_LT(std::fabs(s.back()), 0.05f) << name;
  }
}

// Effects sit within a few dB of each other, as the ear hears them (K-weighted, the
// loudest 400 ms or the whole of a shorter clip), and the music under them.
TEST(GameSounds, EffectsAreAboutEquallyLoudAndTheMusicSitsUnderThem) {
  float quietest = 0, loudest = -100;
  for (std::string_view name : kClipNames) {
    const float loudness = MomentaryLoudness(Rendered(name));
    std::printf("%-22s loudness %6.1f LU  true peak %6.1f dBFS\n", std::string(name).c_str(), loudness,
                TruePeakDb(Rendered(name)));
    if (name == "_Main") continue;
    quietest = std::min(quietest, loudness);
    loudest = std::max(loudest, loudness);
  }
  EXPECT_LE(loudest - quietest, 4) << "loudness spread of the effects, in dB";
  const float music = MomentaryLoudness(Rendered("_Main"));
  EXPECT_LT(music, quietest) << "the music stays under every effect";
  EXPECT_GT(music, loudest - 12) << "and is still heard beside the loudest";
}

// Tones, not hiss: hardly any of an effect's energy lies above 5 kHz (behind a fourth-order
// Butterworth high-pass there, a 2.6 kHz tone keeps less than 1 % of its energy).
TEST(GameSounds, NoEffectIsAHiss) {
  constexpr double kPi = 3.14159265358979323846;
  const double w = 2 * kPi * 5000 / engine::audio::kSampleRate, c = std::cos(w), alpha = std::sin(w) / std::sqrt(2.0);
  const double a0 = 1 + alpha;
  for (std::string_view name : kClipNames) {
    Biquad first{(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0};
    Biquad second = first;
    double high = 0, all = 0;
    for (float v : Rendered(name)) {
      const double x = second(first(v));
      high += x * x;
      all += double(v) * v;
    }
    EXPECT_LT(high / all, 0.05) << name << ": share of its energy above 5 kHz";
  }
}

// A busy moment of play over the music, as the mixer sums it: the menu tap, a launch,
// hits, passes and pieces broken close together, the fusion, then a fail with its burst.
TEST(GameSounds, ABusySceneMixedOverTheMusicStaysUnderMinusOneDbfs) {
  struct Cue {
    const char* sound;
    float at;  // seconds
  };
  const Cue cues[] = {{"_ui_click_gamePlay", 0.0f},
                      {"_shoot", 0.3f},
                      {"_hit_none", 0.6f},
                      {"_hit_bounce", 0.75f},
                      {"_pass_velocity_fast", 0.8f},
                      {"_sizeChange_up", 1.0f},
                      {"_hit_oneWay", 1.05f},
                      {"_destroy_basic", 1.2f},
                      {"_destroy_sizeChange", 1.22f},
                      {"_hit_stick", 1.4f},
                      {"_fusion", 1.6f},
                      {"_ui_click_basic", 2.2f},
                      {"_shoot", 2.6f},
                      {"_destroy_die", 3.0f},
                      {"_die", 3.0f}};
  const std::vector<float>& music = Rendered("_Main");
  constexpr int kRate = engine::audio::kSampleRate;
  // Over every stretch of the music in turn, so that its loudest bars are under it once.
  for (std::size_t offset = 0; offset + 5 * kRate < music.size(); offset += 8 * kRate) {
    std::vector<float> mix(music.begin() + offset, music.begin() + offset + 5 * kRate);
    for (const Cue& cue : cues) {
      const std::vector<float>& clip = Rendered(cue.sound);
      const auto from = static_cast<std::size_t>(cue.at * kRate);
      for (std::size_t i = 0; i < clip.size() && from + i < mix.size(); ++i) mix[from + i] += clip[i];
    }
    EXPECT_LE(TruePeakDb(mix), -1) << "music from " << offset / kRate << " s";
  }
}

TEST(GameSounds, EveryClipIsRecognisablyDifferent) {
  std::vector<Fingerprint> prints;
  for (std::string_view name : kClipNames) prints.push_back(Measure(Clip(name)));
  for (std::size_t i = 0; i < prints.size(); ++i)
    for (std::size_t j = i + 1; j < prints.size(); ++j)
      EXPECT_FALSE(Alike(prints[i], prints[j])) << kClipNames[i] << " sounds like " << kClipNames[j];
}

// Played in a loop, the last sample runs into the first: how big that step is, next to the
// biggest step in the quarter of a hundredth of a second on either side of the seam.
struct Seam {
  float step, neighbourhood;
};

Seam MeasureSeam(const std::vector<float>& s) {
  const std::size_t n = s.size();
  Seam seam{std::fabs(s.front() - s.back()), 0};
  for (std::size_t i = 1; i < 256; ++i) {
    seam.neighbourhood = std::max(seam.neighbourhood, std::fabs(s[i] - s[i - 1]));
    seam.neighbourhood = std::max(seam.neighbourhood, std::fabs(s[n - i] - s[n - i - 1]));
  }
  return seam;
}

// The seam must look like any other instant of the music, or it clicks every eight seconds.
TEST(GameSounds, MusicLoopsWithoutAClickAtTheSeam) {
  sound::synth::Recipe recipe;
  ASSERT_TRUE(sound::synth::FindRecipe("_Main", recipe));
  EXPECT_TRUE(recipe.loop);
  std::vector<float> s = sound::synth::Render(recipe);
  Seam seam = MeasureSeam(s);
  EXPECT_GT(seam.neighbourhood, 0);
  EXPECT_LE(seam.step, seam.neighbourhood);
  // Sound is going on across the seam, not silence papering it over.
  EXPECT_GT(std::fabs(s.front()) + std::fabs(s[100]) + std::fabs(s[s.size() - 100]), 0.01f);

  // The same music cut a little short, as a loop of the wrong length would be, clicks.
  s.resize(s.size() - 337);
  Seam cut = MeasureSeam(s);
  EXPECT_GT(cut.step, cut.neighbourhood);
}

// A coarse picture of what plays: the energy of every 50 ms in three bands (below 300 Hz,
// up to 2 kHz, above), in dB.
std::vector<std::array<float, 3>> Picture(const std::vector<float>& s) {
  constexpr int kRate = engine::audio::kSampleRate, kFrame = kRate / 20;
  const auto smoothing = [](double hz) { return 1 - std::exp(-2 * 3.14159265358979323846 * hz / kRate); };
  const double lowK = smoothing(300), midK = smoothing(2000);
  double low = 0, belowHigh = 0;
  std::vector<std::array<float, 3>> frames;
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i < s.size(); ++i) {
    low += lowK * (s[i] - low);
    belowHigh += midK * (s[i] - belowHigh);
    const double bands[3] = {low, belowHigh - low, s[i] - belowHigh};
    for (int b = 0; b < 3; ++b) sum[b] += bands[b] * bands[b];
    if ((i + 1) % kFrame == 0) {
      frames.push_back({});
      for (int b = 0; b < 3; ++b) frames.back()[b] = 10 * std::log10(sum[b] / kFrame + 1e-10);
      sum = {};
    }
  }
  return frames;
}

// How close the music comes to itself moved on by any time from 2 s to its length less
// 2 s (around the loop), against the typical distance: near 0 for music that repeats.
float ClosestRepeat(const std::vector<float>& s) {
  const auto frames = Picture(s);
  const std::size_t n = frames.size(), margin = 40;
  std::vector<float> distances;
  for (std::size_t lag = margin; lag + margin <= n; ++lag) {
    double d = 0;
    for (std::size_t f = 0; f < n; ++f)
      for (int b = 0; b < 3; ++b) {
        const double step = frames[f][b] - frames[(f + lag) % n][b];
        d += step * step;
      }
    distances.push_back(static_cast<float>(d / n));
  }
  std::vector<float> sorted = distances;
  std::sort(sorted.begin(), sorted.end());
  return sorted.front() / sorted[sorted.size() / 2];
}

TEST(GameSounds, TheMusicRunsAMinuteAndAHalfBeforeItRepeatsAndVaries) {
  sound::synth::Recipe recipe;
  ASSERT_TRUE(sound::synth::FindRecipe("_Main", recipe));
  EXPECT_TRUE(recipe.loop);
  const std::vector<float>& music = Rendered("_Main");
  EXPECT_GE(music.size(), 90u * engine::audio::kSampleRate) << "seconds before the loop comes round";
  // Neighbouring bars of one texture come closest (about 0.1); a repeat comes to 0.
  EXPECT_GT(ClosestRepeat(music), 0.05f) << "no stretch of it is a repeat of another";

  // What the measure catches: a two-second phrase, or the first half, played again.
  for (std::size_t phrase : {std::size_t{2 * engine::audio::kSampleRate}, music.size() / 2}) {
    std::vector<float> repeated(music.size());
    for (std::size_t i = 0; i < repeated.size(); ++i) repeated[i] = music[i % phrase];
    EXPECT_LT(ClosestRepeat(repeated), 0.01f) << "a phrase of " << phrase / engine::audio::kSampleRate << " s";
  }
}

TEST(GameSounds, RenderingRepeatsExactly) { EXPECT_EQ(Clip("_destroy_basic"), Clip("_destroy_basic")); }

TEST(GameSounds, RegisteredUnderTheSoundTablesNames) {
  sound::synth::RegisterGameClips();
  for (std::string_view name : kClipNames) {
    auto clip = engine::audio::FindClip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
    EXPECT_FLOAT_EQ(clip->length(), float(Clip(name).size()) / engine::audio::kSampleRate) << "known before rendering";
    EXPECT_EQ(clip->samples(), Clip(name));
  }
  sound::synth::Recipe unused;
  EXPECT_FALSE(sound::synth::FindRecipe("_NONE", unused));
  EXPECT_FALSE(sound::synth::FindRecipe("_END", unused));
}

}  // namespace
