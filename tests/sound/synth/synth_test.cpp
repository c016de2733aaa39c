#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    std::vector<float> s = Clip(name);
    ASSERT_GT(s.size(), 1000u) << name;
    EXPECT_GT(Rms(s), 0.03f) << name;
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.81f) << name;
    EXPECT_GT(peak, 0.4f) << name;
    if (name == "_Main") continue;
    // Effects fade in and out: no click when they start or stop.
    EXPECT_LT(std::fabs(s.front()), 0.05f) << name;
    EXPECT_LT(std::fabs(s.back()), 0.05f) << name;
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

TEST(GameSounds, RenderingRepeatsExactly) { EXPECT_EQ(Clip("_destroy_basic"), Clip("_destroy_basic")); }

TEST(GameSounds, RegisteredUnderTheSoundTablesNames) {
  sound::synth::RegisterGameClips();
  for (std::string_view name : kClipNames) {
    auto clip = engine::audio::FindClip(name);
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_EQ(clip->name, name);
    EXPECT_EQ(clip->samples, Clip(name));
  }
  sound::synth::Recipe unused;
  EXPECT_FALSE(sound::synth::FindRecipe("_NONE", unused));
  EXPECT_FALSE(sound::synth::FindRecipe("_END", unused));
}

}  // namespace
