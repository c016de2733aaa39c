// What each game sound is made of. Every sound is tonal: clicks are short bright pops, the
// launch a rising pluck with a breath of low noise, hits are knocks with a colour of their
// own per piece kind, passes are soft sweeps, the fusion a major chime and a fail a falling
// minor one. Only smooth waves (sine, triangle), so nothing buzzes or aliases. The music
// is a gentle piece of six eight-bar sections, 96 seconds before it comes round again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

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

// A small deterministic dice, so the music is the same in every run.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  int Roll(int sides) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(sides));
  }

 private:
  std::uint32_t state_;
};

// 120 beats a minute, so a bar of four beats is two seconds. Each section is eight bars of
// chords (roots in MIDI notes, each chord a triad above its root); the sections differ in
// their chords, in which voices play and in their melody, so the piece does not sound like
// one phrase over and over.
struct Section {
  int roots[8];
  bool minor[8];
  int arpeggio;      // which running figure: 0 none, 1 up and down, 2 broken an octave up
  bool walkingBass;  // the bass on every beat instead of the first and third
  int melodySeed;    // 0: no melody
  int melodyOctave;  // added to the melody's notes, in semitones
};

constexpr float kBeat = 0.5f;
constexpr int kBarsPerSection = 8;

// C major: C Am F G | C Am Dm G, then F G Em Am | F G C C, a quieter bridge on Am F C G,
// and a last section on Dm G Em Am | Dm G C C that leads back to the first.
constexpr Section kSections[] = {
    {{48, 45, 41, 43, 48, 45, 50, 43}, {false, true, false, false, false, true, true, false}, 1, false, 0, 0},
    {{48, 45, 41, 43, 48, 45, 50, 43}, {false, true, false, false, false, true, true, false}, 2, false, 11, 12},
    {{41, 43, 52, 45, 41, 43, 48, 48}, {false, false, true, true, false, false, false, false}, 1, true, 23, 12},
    {{45, 41, 48, 43, 45, 41, 43, 43}, {true, false, false, false, true, false, false, false}, 0, false, 37, 0},
    {{41, 43, 52, 45, 41, 43, 48, 48}, {false, false, true, true, false, false, false, false}, 2, true, 41, 24},
    {{50, 43, 52, 45, 50, 43, 48, 48}, {true, false, true, true, true, false, false, false}, 1, true, 53, 12},
};

// The notes of C major's pentatonic scale over two octaves, from C4: a melody drawn from
// them fits every chord of the piece.
constexpr int kPentatonic[] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81};

// Rhythms of one bar of melody, in eighths: each entry is a note's length, 0 ends the bar.
constexpr int kRhythms[][9] = {
    {2, 2, 2, 2, 0}, {3, 1, 2, 2, 0}, {2, 1, 1, 4, 0}, {4, 2, 2, 0}, {1, 1, 2, 2, 2, 0}, {6, 2, 0},
};

void AddBar(Recipe& r, const Section& s, int bar, float start, Dice& melody, int& degree) {
  const int root = s.roots[bar];
  const int third = root + (s.minor[bar] ? 3 : 4);
  const int chord[3] = {root + 12, third + 12, root + 19};
  for (int beat = 0; beat < 4; ++beat) {
    if (!s.walkingBass && beat % 2 == 1) continue;
    const int note = s.walkingBass && beat % 2 == 1 ? root + 7 : root;
    Tone bass =
        Pitched(Wave::Triangle, start + beat * kBeat, s.walkingBass ? 0.45f : 0.9f, Note(note), Note(note), 0.5f, 1.6f);
    bass.attack = 0.01f;
    r.tones.push_back(bass);
  }
  for (int voice = 0; voice < 3; ++voice) {
    // Each pad chord rings a little into the next bar; the last one rings into the first.
    const float hz = Note(chord[voice]);
    Tone pad = Pitched(Wave::Sine, start, 2.3f, hz, hz, s.arpeggio != 0 ? 0.1f : 0.14f, 1);
    pad.attack = 0.3f;
    pad.vibratoHz = 5;
    pad.vibratoDepth = 0.003f;
    r.tones.push_back(pad);
  }
  if (s.arpeggio != 0) {
    const int upAndDown[8] = {0, 1, 2, 1, 0, 2, 1, 2}, broken[8] = {2, 0, 1, 2, 1, 0, 2, 1};
    const int* order = s.arpeggio == 1 ? upAndDown : broken;
    const int octave = s.arpeggio == 1 ? 12 : 24;
    for (int step = 0; step < 8; ++step) {
      const float hz = Note(chord[order[step]] + octave);
      Tone arp = Pitched(Wave::Sine, start + step * kBeat / 2, 0.35f, hz, hz, s.arpeggio == 1 ? 0.16f : 0.11f, 3);
      arp.attack = 0.008f;
      r.tones.push_back(arp);
    }
  }
  if (s.melodySeed == 0) return;
  const int* rhythm = kRhythms[melody.Roll(static_cast<int>(std::size(kRhythms)))];
  float at = start;
  for (int i = 0; rhythm[i] != 0; ++i) {
    // A melody mostly moves by a step of the scale, now and then by a leap or a rest.
    const int move = melody.Roll(7);
    if (move == 6) {
      at += rhythm[i] * kBeat / 2;
      continue;
    }
    degree += move < 3 ? 1 : move < 5 ? -1 : (move == 5 ? 2 : -2);
    degree = std::abs(degree) % static_cast<int>(std::size(kPentatonic));
    const float hz = Note(kPentatonic[degree] + s.melodyOctave - 12);
    const float length = rhythm[i] * kBeat / 2;
    Tone lead = Pitched(Wave::Triangle, at, length * 0.95f, hz, hz, 0.26f, 1.4f);
    lead.attack = 0.02f;
    lead.vibratoHz = 5.5f;
    lead.vibratoDepth = 0.004f;
    r.tones.push_back(lead);
    at += length;
  }
}

Recipe MainTheme() {
  Recipe r;
  r.length = static_cast<float>(std::size(kSections)) * kBarsPerSection * 4 * kBeat;
  r.loop = true;
  r.loudness = -25;
  r.ceiling = 0.2f;
  float start = 0;
  for (const Section& s : kSections) {
    Dice melody(static_cast<std::uint32_t>(s.melodySeed));
    int degree = 5;
    for (int bar = 0; bar < kBarsPerSection; ++bar, start += 4 * kBeat) AddBar(r, s, bar, start, melody, degree);
  }
  return r;
}

Recipe Make(float length, std::initializer_list<Tone> tones) {
  Recipe r;
  r.length = length;
  r.tones = tones;
  return r;
}

// Notes of a chord struck one after the other, `apart` seconds apart, each ringing to the end.
void Chime(Recipe& r, Wave wave, std::initializer_list<int> notes, float apart, float ring, float gain) {
  int i = 0;
  for (int midi : notes) {
    const float start = apart * static_cast<float>(i++);
    Tone t = Pitched(wave, start, ring - start, Note(midi), Note(midi), gain, 2.2f);
    t.attack = 0.006f;
    r.tones.push_back(t);
  }
}

}  // namespace

bool FindRecipe(std::string_view name, Recipe& out) {
  using W = Wave;
  if (name == "_Main") {
    out = MainTheme();
  } else if (name == "_ui_click_basic") {
    out =
        Make(0.09f, {Pitched(W::Sine, 0, 0.08f, 1320, 1100, 1, 3), Pitched(W::Triangle, 0, 0.04f, 2640, 2200, 0.25f)});
  } else if (name == "_ui_click_gamePlay") {
    out = Make(0.26f, {Pitched(W::Triangle, 0, 0.1f, Note(76), Note(76), 1),
                       Pitched(W::Triangle, 0.08f, 0.17f, Note(83), Note(83), 1)});
  } else if (name == "_shoot") {
    Tone pluck = Pitched(W::Sine, 0, 0.24f, 330, 990, 1, 2.5f);
    pluck.attack = 0.004f;
    out = Make(0.28f, {pluck, Pitched(W::Triangle, 0, 0.12f, 165, 330, 0.35f), NoiseBurst(0, 0.2f, 900, 0.35f, 2.5f)});
  } else if (name == "_fusion") {
    Recipe r = Make(1.1f, {});
    Chime(r, W::Sine, {72, 76, 79, 84}, 0.07f, 1.05f, 0.7f);
    Tone shimmer = Pitched(W::Sine, 0.2f, 0.85f, Note(91), Note(91), 0.18f, 2);
    shimmer.vibratoHz = 7;
    shimmer.vibratoDepth = 0.01f;
    r.tones.push_back(shimmer);
    out = r;
  } else if (name == "_die") {
    // A falling minor third and a sinking low tone: something went wrong.
    out = Make(0.85f, {Pitched(W::Triangle, 0, 0.3f, Note(69), Note(67), 0.8f, 1.5f),
                       Pitched(W::Triangle, 0.22f, 0.6f, Note(64), Note(57), 0.8f, 1.8f),
                       Pitched(W::Sine, 0, 0.8f, 196, 65, 0.7f, 1.5f), NoiseBurst(0, 0.08f, 500, 0.3f)});
  } else if (name == "_sizeChange_up") {
    Tone rise = Pitched(W::Triangle, 0, 0.3f, 330, 990, 0.8f, 1.2f);
    rise.vibratoHz = 18;
    rise.vibratoDepth = 0.03f;
    out = Make(0.32f, {rise});
  } else if (name == "_sizeChange_down") {
    Tone fall = Pitched(W::Triangle, 0, 0.3f, 990, 330, 0.8f, 1.2f);
    fall.vibratoHz = 18;
    fall.vibratoDepth = 0.03f;
    out = Make(0.32f, {fall});
  } else if (name == "_hit_none") {
    out = Make(0.13f, {Pitched(W::Sine, 0, 0.12f, 190, 95, 1, 2), Pitched(W::Triangle, 0, 0.05f, 380, 300, 0.3f, 3),
                       NoiseBurst(0, 0.03f, 800, 0.3f)});
  } else if (name == "_hit_bounce") {
    Tone boing = Pitched(W::Sine, 0, 0.38f, 220, 330, 1, 1.5f);
    boing.vibratoHz = 14;
    boing.vibratoDepth = 0.12f;
    out = Make(0.4f, {boing});
  } else if (name == "_hit_stick") {
    out = Make(0.2f, {Pitched(W::Sine, 0, 0.18f, 130, 70, 1, 1.3f), NoiseBurst(0, 0.16f, 300, 0.6f, 1.2f)});
  } else if (name == "_pass_oneWay") {
    out = Make(0.15f, {Pitched(W::Triangle, 0, 0.14f, 520, 780, 1, 1.5f)});
  } else if (name == "_hit_oneWay") {
    out = Make(0.24f, {Pitched(W::Sine, 0, 0.22f, 523, 523, 0.8f, 3), Pitched(W::Sine, 0, 0.16f, 1371, 1371, 0.5f, 3)});
  } else if (name == "_pass_velocity_slow") {
    out = Make(0.42f, {Pitched(W::Triangle, 0, 0.4f, 600, 240, 1, 1)});
  } else if (name == "_pass_velocity_fast") {
    out = Make(0.26f,
               {Pitched(W::Triangle, 0, 0.25f, 400, 1300, 0.8f, 1), Pitched(W::Sine, 0, 0.25f, 800, 2600, 0.3f, 1)});
  } else if (name == "_ui_stageClear") {
    Recipe r = Make(0.95f, {});
    const int notes[4] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i)
      r.tones.push_back(
          Pitched(W::Triangle, i * 0.12f, i == 3 ? 0.5f : 0.13f, Note(notes[i]), Note(notes[i]), 0.5f, 1.5f));
    out = r;
  } else if (name == "_destroy_basic") {
    out = Make(0.26f, {NoiseBurst(0, 0.2f, 1200, 0.6f, 3), Pitched(W::Triangle, 0, 0.12f, 240, 130, 0.8f)});
  } else if (name == "_destroy_die") {
    out = Make(0.65f, {NoiseBurst(0, 0.5f, 500, 0.6f, 1.8f), Pitched(W::Sine, 0, 0.6f, 110, 45, 1, 1.5f)});
  } else if (name == "_destroy_sizeChange") {
    out = Make(0.42f, {Pitched(W::Sine, 0, 0.4f, 2093, 2093, 0.5f, 2.5f),
                       Pitched(W::Sine, 0.03f, 0.37f, 2637, 2637, 0.4f, 2.5f), NoiseBurst(0, 0.05f, 3000, 0.2f, 3)});
  } else {
    return false;
  }
  return true;
}

}  // namespace sound::synth
