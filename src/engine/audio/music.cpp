// The two music loops: four bars each, written into wrapping tracks so that they loop without a seam.
#include "engine/audio/synth.h"

namespace rumble::audio {
namespace {

// A minor, F, C, G: one chord a bar (roots as MIDI notes).
constexpr double kRoots[4] = {57, 53, 48, 55};
// Semitones added to the root: bar 0 gives 57 + 3 = 60, bar 1 gives 53 + 4 = 57.
constexpr double kThirds[4] = {3, 4, 4, 4};  // minor third on A, major on the others

// Taking low-passed noise away from the same noise leaves the part above roughly 7 kHz. x is drawn
// once because both terms need the same sample; two draws would not cancel.
void hat(Track& t, double at, float level, std::uint32_t seed) {
  Noise rnd(seed);
  LowPass lp;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.05 * kSampleRate); ++i) {
    float x = rnd.next();
    t.add(start + i, level * pluck(timeOf(i), 0.0005, 70) * (x - lp.step(x, 7000)));
  }
}

void bassNote(Track& t, double at, double midi, double length, float level) {
  Osc a, b;
  LowPass lp;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(length * kSampleRate); ++i) {
    double s = timeOf(i);
    float env = gate(s, length, 0.004, 0.03) * (0.5f + 0.5f * pluck(s, 0.0, 9));
    t.add(start + i,
          level * env * lp.step(0.6f * a.saw(noteHz(midi)) + 0.4f * b.square(noteHz(midi) / 2), 700));
  }
}

void leadNote(Track& t, double at, double midi, double length, float level) {
  Osc a, b, vib;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  // The extra 0.2 s is the release: the gate begins to fall at length, so the note rings on after
  // its nominal end.
  for (std::size_t i = 0; i < static_cast<std::size_t>((length + 0.2) * kSampleRate); ++i) {
    double s = timeOf(i);
    double hz = noteHz(midi) * (1 + 0.004 * vib.sine(5));
    float env = gate(s, length + 0.2, 0.01, 0.2) * pluck(s, 0.0, 2.5);
    t.add(start + i, level * env * (0.7f * a.square(hz) * 0.5f + 0.5f * b.triangle(hz * 2)));
  }
}

void padNote(Track& t, double at, double midi, double length, float level) {
  Osc a, b;
  LowPass lp;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(length * kSampleRate); ++i) {
    double s = timeOf(i);
    // Two saws, 0.3% flat and 0.3% sharp, drift in and out of phase: at note 57, 220 Hz, they beat
    // about 1.3 times a second.
    float tone = 0.5f * (a.saw(noteHz(midi) * 0.997) + b.saw(noteHz(midi) * 1.003));
    t.add(start + i, level * gate(s, length, 0.35, 0.6) * lp.step(tone, 1100));
  }
}

void pluckNote(Track& t, double at, double midi, float level) {
  Osc a;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.6 * kSampleRate); ++i)
    t.add(start + i, level * pluck(timeOf(i), 0.003, 7) * a.triangle(noteHz(midi)));
}

}  // namespace

std::vector<float> makeGameplayMusic() {
  Track t(kGameplayMusicSeconds, true);
  // The tempo has to match kGameplayMusicSeconds: 16 beats of 0.46875 s fill the 7.5 s track
  // exactly. Any other beat would leave a gap at the loop point or fold the last bar over the
  // first.
  const double beat = 60.0 / 128, eighth = beat / 2;
  // Each crack and hat takes the next seed, so no two share a noise burst, yet the loop comes out
  // the same on each run.
  std::uint32_t seed = 1000;
  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    const double root = kRoots[bar] - 12;
    for (int k = 0; k < 4; ++k) {
      thump(t, b0 + k * beat, 130, 45, 12, 0.9f);
      if (k % 2 == 1) {
        crack(t, b0 + k * beat, 4500, 22, 0.45f, seed++);
        thump(t, b0 + k * beat, 220, 180, 30, 0.15f);
      }
    }
    for (int e = 0; e < 8; ++e) {
      hat(t, b0 + e * eighth + eighth / 2, 0.18f, seed++);
      // Semitones above the bass root for the eight eighths: octave jumps on the third and sixth,
      // then a fifth and a minor seventh leading into the next bar.
      const double lift[8] = {0, 0, 12, 0, 0, 12, 7, 10};
      bassNote(t, b0 + e * eighth, root + lift[e], eighth * 0.9, 0.5f);
    }
    // A short hook over each chord: root, third, fifth and back, pushed off the beat.
    const double third = kRoots[bar] + 12 + kThirds[bar];
    const double hook[5] = {kRoots[bar] + 12, third, kRoots[bar] + 19, third, kRoots[bar] + 24};
    const double when[5] = {0, 1.5, 2, 3, 3.5};
    // Only the last bar plays the fifth note. It starts at 5.625 + 3.5 * 0.46875 = 7.27 s and
    // rings for 0.41 s, past the 7.5 s end, so its tail wraps into the first bar.
    for (int n = 0; n < (bar == 3 ? 5 : 4); ++n)
      leadNote(t, b0 + when[n] * beat, hook[n], beat * 0.45, 0.22f);
  }
  return t.finish(0.7f);
}

std::vector<float> makeMenuMusic() {
  Track t(kMenuMusicSeconds, true);
  const double beat = 60.0 / 100, eighth = beat / 2;
  for (int bar = 0; bar < 4; ++bar) {
    const double b0 = bar * 4 * beat;
    const double root = kRoots[bar];
    const double chord[3] = {root, root + kThirds[bar], root + 7};
    // Pads ring a little into the next bar; the last one wraps into the first.
    for (double n : chord) padNote(t, b0, n, 4 * beat + 0.4, 0.16f);
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    // The chord notes sound an octave up, and the root at e = 4 two octaves up: in bar 0 that is
    // 57 + 12 + 12 = 81.
    for (int e = 0; e < 8; ++e)
      pluckNote(t, b0 + e * eighth, chord[arp[e]] + 12 + (e >= 4 && arp[e] == 0 ? 12 : 0), 0.2f);
    thump(t, b0, 90, 45, 9, 0.45f);
    thump(t, b0 + 2 * beat, 90, 45, 9, 0.3f);
  }
  return t.finish(0.6f);
}

}  // namespace rumble::audio
