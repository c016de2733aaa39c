// What each game sound is made of. Clicks are short and bright, hits are low thumps with a
// colour of their own per piece kind, passes are soft sweeps, and the music is a gentle
// four-chord loop.
#include <cmath>

#include "sound/synth/synth.h"

namespace sound::synth {

namespace {

// Equal temperament around A4: 69 gives 440 Hz and 12 steps double the pitch, so 60 gives 440 *
// 2^(-9/12), about 261.6 Hz.
float Note(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Fields not passed here keep the Tone defaults, so a caller that wants a softer attack or vibrato
// sets it on the returned tone.
Tone Pitched(Wave wave, float start, float duration, float fromHz, float toHz, float gain, float decayCurve = 2) {
  Tone t;
  t.wave = wave;
  t.start = start;
  t.duration = duration;
  t.fromHz = fromHz;
  t.toHz = toHz;
  t.gain = gain;
  t.decayCurve = decayCurve;
  return t;
}

// The pitch of 1 Hz is only a filler: Render does not read it for noise, where the cutoff sets the
// colour instead.
Tone NoiseBurst(float start, float duration, float lowpassHz, float gain, float decayCurve = 2) {
  Tone t = Pitched(Wave::Noise, start, duration, 1, 1, gain, decayCurve);
  t.lowpassHz = lowpassHz;
  return t;
}

// 120 beats a minute, four bars of C, A minor, F and G: 8 seconds that loop. Only smooth
// waves, so nothing in the loop clicks.
Recipe MainTheme() {
  Recipe r;
  r.length = 8;
  r.loop = true;
  r.peak = 0.5f;
  constexpr float kBeat = 0.5f;
  // Bass notes for the four bars, an octave or more below the chord notes of the same index in the
  // next table.
  const int roots[4] = {48, 45, 41, 43};
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  for (int bar = 0; bar < 4; ++bar) {
    float barStart = bar * 4 * kBeat;
    for (int beat = 0; beat < 4; ++beat) {
      // Each bass note stops 0.05 s short of the next beat, which keeps repeated notes apart.
      Tone bass = Pitched(Wave::Triangle, barStart + beat * kBeat, 0.45f, Note(roots[bar]), Note(roots[bar]), 0.5f);
      bass.attack = 0.01f;
      r.tones.push_back(bass);
    }
    for (int step = 0; step < 8; ++step) {
      // Positions within the chord, one per half beat. In bar 0, step 2 picks 67, and the added
      // octave makes it 79.
      const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
      int midi = chords[bar][order[step]] + 12;
      // Steps are 0.25 s apart and last 0.35 s, so neighbours overlap. The final one starts at
      // 7.75 s and ends at 8.1 s, past the loop point, where Render wraps it to the start.
      Tone arp = Pitched(Wave::Sine, barStart + step * kBeat / 2, 0.35f, Note(midi), Note(midi), 0.25f, 3);
      arp.attack = 0.008f;
      r.tones.push_back(arp);
    }
    for (int voice = 0; voice < 3; ++voice) {
      float hz = Note(chords[bar][voice]);
      // Each pad chord rings a little into the next bar; the last one rings into the first.
      Tone pad = Pitched(Wave::Sine, barStart, 2.3f, hz, hz, 0.12f, 1);
      // The slow rise takes as long as the 0.3 s by which the previous pad overlaps this bar, so
      // one chord swells while the other dies away.
      pad.attack = 0.3f;
      pad.vibratoHz = 5;
      pad.vibratoDepth = 0.003f;
      r.tones.push_back(pad);
    }
  }
  return r;
}

// Gains only balance the tones against each other, because Render scales the finished mix to peak.
// A tone running past length is cut off, since loop stays false.
Recipe Make(float length, std::initializer_list<Tone> tones, float peak = 0.8f) {
  Recipe r;
  r.length = length;
  r.peak = peak;
  r.tones = tones;
  return r;
}

}  // namespace

// The names must stay in step with kClipNames. On an unknown name out is left untouched.
bool FindRecipe(std::string_view name, Recipe& out) {
  using W = Wave;
  if (name == "_Main") {
    out = MainTheme();
  } else if (name == "_ui_click_basic") {
    out = Make(0.06f, {Pitched(W::Sine, 0, 0.05f, 1400, 1100, 1, 3), NoiseBurst(0, 0.01f, 6000, 0.3f)});
  } else if (name == "_ui_click_gamePlay") {
    // The second note enters 0.01 s before the first ends, seven semitones higher.
    out = Make(0.2f, {Pitched(W::Triangle, 0, 0.08f, Note(76), Note(76), 1),
                      Pitched(W::Triangle, 0.07f, 0.12f, Note(83), Note(83), 1)});
  } else if (name == "_shoot") {
    out = Make(0.3f, {Pitched(W::Sine, 0, 0.25f, 900, 260, 1), NoiseBurst(0, 0.28f, 2500, 0.6f, 1.5f)});
  } else if (name == "_fusion") {
    Recipe r = Make(1.0f, {});
    const int notes[4] = {72, 76, 79, 84};
    // Each note starts 0.08 s after the one before and is shortened by the same amount, so all
    // four end together at 0.9 s: the last runs from 0.24 s for 0.66 s.
    for (int i = 0; i < 4; ++i)
      r.tones.push_back(Pitched(W::Sine, i * 0.08f, 0.9f - i * 0.08f, Note(notes[i]), Note(notes[i]), 0.8f, 2.5f));
    Tone shimmer = Pitched(W::Sine, 0, 0.9f, Note(96), Note(96), 0.25f, 2);
    shimmer.vibratoHz = 9;
    shimmer.vibratoDepth = 0.02f;
    r.tones.push_back(shimmer);
    out = r;
  } else if (name == "_die") {
    out = Make(0.75f, {Pitched(W::Saw, 0, 0.7f, 320, 55, 0.7f, 1.5f), NoiseBurst(0, 0.5f, 900, 0.6f, 2)});
  } else if (name == "_sizeChange_up") {
    // The same sweep as _sizeChange_down with its ends swapped; change both together to keep them
    // a pair.
    out = Make(0.32f, {Pitched(W::Square, 0, 0.3f, 300, 900, 0.5f, 1.2f)});
  } else if (name == "_sizeChange_down") {
    out = Make(0.32f, {Pitched(W::Square, 0, 0.3f, 900, 300, 0.5f, 1.2f)});
  } else if (name == "_hit_none") {
    out = Make(0.12f, {Pitched(W::Sine, 0, 0.11f, 150, 60, 1, 2), NoiseBurst(0, 0.04f, 1200, 0.5f)});
  } else if (name == "_hit_bounce") {
    Tone boing = Pitched(W::Sine, 0, 0.38f, 220, 330, 1, 1.5f);
    // The pitch swings by 12 percent either way, 14 times a second, on top of the upward sweep.
    boing.vibratoHz = 14;
    boing.vibratoDepth = 0.12f;
    out = Make(0.4f, {boing});
  } else if (name == "_hit_stick") {
    out = Make(0.18f, {NoiseBurst(0, 0.16f, 400, 1, 1.2f), Pitched(W::Square, 0, 0.1f, 180, 120, 0.3f)});
  } else if (name == "_pass_oneWay") {
    out = Make(0.14f, {Pitched(W::Triangle, 0, 0.13f, 500, 820, 1, 1.5f)});
  } else if (name == "_hit_oneWay") {
    // The two sines stand at a ratio of about 2.62, not a whole number, which gives a metallic
    // ring rather than a single note.
    out = Make(0.22f, {Pitched(W::Sine, 0, 0.2f, 523, 523, 0.8f, 3), Pitched(W::Sine, 0, 0.16f, 1371, 1371, 0.6f, 3),
                       NoiseBurst(0, 0.02f, 5000, 0.4f)});
  } else if (name == "_pass_velocity_slow") {
    out = Make(0.42f, {Pitched(W::Triangle, 0, 0.4f, 600, 240, 1, 1)});
  } else if (name == "_pass_velocity_fast") {
    out = Make(0.26f, {Pitched(W::Saw, 0, 0.25f, 400, 1300, 0.6f, 1)});
  } else if (name == "_ui_stageClear") {
    Recipe r = Make(0.9f, {});
    const int notes[4] = {72, 76, 79, 84};
    // The first three notes overlap the next by 0.01 s. The last is held for 0.5 s and ends at
    // 0.86 s, inside the 0.9 s clip.
    for (int i = 0; i < 4; ++i)
      r.tones.push_back(
          Pitched(W::Square, i * 0.12f, i == 3 ? 0.5f : 0.13f, Note(notes[i]), Note(notes[i]), 0.35f, 1.5f));
    out = r;
  } else if (name == "_destroy_basic") {
    out = Make(0.26f, {NoiseBurst(0, 0.25f, 3000, 1, 3), Pitched(W::Square, 0, 0.06f, 140, 90, 0.3f)});
  } else if (name == "_destroy_die") {
    out = Make(0.65f, {NoiseBurst(0, 0.6f, 600, 1, 1.8f), Pitched(W::Sine, 0, 0.5f, 70, 40, 0.8f, 1.5f)});
  } else if (name == "_destroy_sizeChange") {
    // The second sine enters 0.03 s late and is shorter by as much, so both end at 0.4 s.
    out = Make(0.42f, {NoiseBurst(0, 0.3f, 9000, 0.6f, 3), Pitched(W::Sine, 0, 0.4f, 2093, 2093, 0.5f, 2.5f),
                       Pitched(W::Sine, 0.03f, 0.37f, 2637, 2637, 0.4f, 2.5f)});
  } else {
    return false;
  }
  return true;
}

}  // namespace sound::synth
