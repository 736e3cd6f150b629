/*
 * Makes the sound clips from oscillators, filtered noise and envelopes, and answers lookups by
 * clip name. A generator adds its layers into a Track at sample offsets, then calls finish, which
 * scales the buffer and hands it over. One table ties a name to a length, a loop flag and a
 * generator: bank runs them all once and keeps the results, findClip searches those, while
 * clipNames and clipLength read just the table and make no sound. Noise seeds are fixed numbers,
 * so the effects do not change between runs.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <mutex>

#include "platform/audio.h"

namespace rumble::audio {

std::vector<float> Track::finish(float peak) {
  // A one-shot cut short by its length ends in a quick fade rather than a click.
  if (!loop_) {
    // 44100 / 200 = 220 samples, about 5 ms. k counts back from the end: the last sample is
    // multiplied by 0, the one 219 before it by 219/220. This comes before the peak is measured,
    // so the scaling sees the faded samples.
    const std::size_t fade = std::min<std::size_t>(data_.size(), kSampleRate / 200);
    for (std::size_t k = 0; k < fade; ++k) data_[data_.size() - 1 - k] *= static_cast<float>(k) / fade;
  }
  float top = 0;
  for (float v : data_) top = std::max(top, std::fabs(v));
  // An all-silent buffer has no peak and stays as it is, which avoids dividing by zero.
  if (top > 0)
    for (auto& v : data_) v *= peak / top;
  // data_ is a member, so without the move it would be copied. The track is spent after this;
  // finish has to be the last call on it.
  return std::move(data_);
}

double timeOf(std::size_t i) {
  // Without the cast both operands are integers and the result would drop to whole seconds; sample
  // 22050 must give 0.5.
  return static_cast<double>(i) / kSampleRate;
}

// A falling sine thump: the body of every blow.
void thump(Track& t, double at, double fromHz, double toHz, double decay, float level) {
  Osc o;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  // After 6 / decay seconds the envelope is down to about 0.25%, so the loop stops there: decay 16
  // runs 0.375 s. Slow decays are capped at 1 s.
  const std::size_t n = static_cast<std::size_t>(std::min(1.0, 6.0 / decay) * kSampleRate);
  for (std::size_t i = 0; i < n; ++i) {
    double s = timeOf(i);
    // The pitch closes 95% of the gap in 0.1 s: falling from 190 to 55 Hz, it has reached about 62
    // Hz by then.
    double hz = toHz + (fromHz - toHz) * std::exp(-s * 30);
    t.add(start + i, level * pluck(s, 0.002, decay) * o.sine(hz));
  }
}

// A short burst of filtered noise: the crack of contact.
void crack(Track& t, double at, double cutoff, double decay, float level, std::uint32_t seed) {
  Noise rnd(seed);
  LowPass lp;
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  const std::size_t n = static_cast<std::size_t>(std::min(1.0, 6.0 / decay) * kSampleRate);
  for (std::size_t i = 0; i < n; ++i)
    t.add(start + i, level * pluck(timeOf(i), 0.001, decay) * lp.step(rnd.next(), cutoff));
}

namespace {

// Noise swept through a band: air moving past.
void sweep(Track& t, double from, double to, double lowHz, double highHz, float level, std::uint32_t seed) {
  Noise rnd(seed);
  LowPass lo, hi;
  const std::size_t a = static_cast<std::size_t>(from * kSampleRate),
                    b = static_cast<std::size_t>(to * kSampleRate);
  for (std::size_t i = a; i < b; ++i) {
    double u = static_cast<double>(i - a) / static_cast<double>(b - a);
    // A half sine, 0 to 1 to 0: the cutoff climbs from lowHz to highHz at mid-sweep and returns,
    // and the level below follows its square.
    double shape = std::sin(kPi * u);
    double cutoff = lowHz + (highHz - lowHz) * shape;
    float x = rnd.next();
    // Both filters take the same x, so their difference keeps roughly what lies between 0.35 *
    // cutoff and cutoff.
    float band = lo.step(x, cutoff) - hi.step(x, cutoff * 0.35);
    t.add(i, level * static_cast<float>(shape * shape) * band * 3.0f);
  }
}

std::vector<float> punch(double len) {
  Track t(len, false);
  thump(t, 0, 190, 55, 16, 1.0f);
  crack(t, 0, 3500, 90, 0.6f, 11);
  return t.finish(0.9f);
}

std::vector<float> kick(double len) {
  Track t(len, false);
  sweep(t, 0, len * 0.8, 400, 2600, 0.8f, 21);
  thump(t, len * 0.55, 150, 60, 22, 0.7f);
  crack(t, len * 0.55, 2500, 120, 0.4f, 22);
  return t.finish(0.85f);
}

std::vector<float> whoosh(double len) {
  Track t(len, false);
  sweep(t, 0, len, 250, 1800, 1.0f, 31);
  return t.finish(0.7f);
}

std::vector<float> special(double len) {
  Track t(len, false);
  Osc saw1, saw2, vib;
  Noise rnd(41);
  LowPass lp;
  const double charge = len * 0.6;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i);
    if (s >= charge) break;
    double u = s / charge;
    // pow(7, u) raises the pitch by equal ratios, from 180 Hz to 1260 Hz over the charge; the sine
    // adds a 2% vibrato.
    double hz = 180 * std::pow(7.0, u) * (1 + 0.02 * vib.sine(7));
    float tone = 0.5f * (saw1.saw(hz) + saw2.saw(hz * 1.01));
    float shimmer = 0.3f * rnd.next() * static_cast<float>(u);
    t.add(i, gate(s, charge, 0.04, 0.03) * lp.step(tone + shimmer, 600 + 5000 * u) * 0.6f);
  }
  // The blast starts as the charge's gate reaches zero. What runs past the clip's end is dropped
  // by add, since this track does not loop.
  thump(t, charge, 120, 40, 5, 1.0f);
  crack(t, charge, 1800, 9, 0.7f, 42);
  return t.finish(0.9f);
}

std::vector<float> hit(double len) {
  Track t(len, false);
  thump(t, 0, 140, 70, 18, 0.8f);
  crack(t, 0, 5000, 60, 0.5f, 51);
  // A short grunt under the blow.
  Osc v;
  LowPass lp;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i);
    t.add(i, 0.35f * gate(s, len, 0.02, len * 0.6) * lp.step(v.saw(170 - 60 * s / len), 900));
  }
  return t.finish(0.85f);
}

std::vector<float> death(double len) {
  Track t(len, false);
  Osc a, b, vib;
  LowPass lp1, lp2;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i), u = s / len;
    double hz = (150 - 75 * u) * (1 + 0.03 * vib.sine(5.5));
    double cutoff = 1000 - 700 * u;
    // Two one-pole filters in series cut the highs more steeply than one. The second saw sits a
    // fifth above the first, slightly flat so that the two drift.
    float voice = lp2.step(lp1.step(0.5f * (a.saw(hz) + b.saw(hz * 1.5 * 0.999)), cutoff), cutoff * 1.4);
    t.add(i, gate(s, len, 0.08, len * 0.5) * voice);
  }
  return t.finish(0.8f);
}

std::vector<float> splat(double len) {
  Track t(len, false);
  Noise rnd(61);
  // A wet main burst and a few drips after it.
  crack(t, 0, 1400, 14, 1.0f, 62);
  for (int k = 0; k < 5; ++k)
    crack(t, 0.05 + 0.06 * k + 0.02 * rnd.uniform(), 900 + 600 * rnd.uniform(), 45, 0.35f, 63 + k);
  thump(t, 0, 110, 60, 25, 0.5f);
  return t.finish(0.8f);
}

std::vector<float> explosion(double len) {
  Track t(len, false);
  Noise rnd(71);
  LowPass lp1, lp2;
  Osc rumble;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i);
    double cutoff = 200 + 3200 * std::exp(-s * 3);
    float body = lp2.step(lp1.step(rnd.next(), cutoff), cutoff);
    t.add(i, pluck(s, 0.008, 1.8) * (1.6f * body + 0.5f * rumble.sine(42 + 20 * std::exp(-s * 4))));
  }
  // Pops start between 0.1 s and len - 0.4 s and last 6 / 80 = 0.075 s, so none is cut off by the
  // end.
  for (int k = 0; k < 14; ++k)
    crack(t, 0.1 + (len - 0.5) * rnd.uniform(), 3000, 80, 0.25f * rnd.uniform(), 72 + k);
  return t.finish(0.95f);
}

std::vector<float> fire(double len) {
  Track t(len, true);
  Noise rnd(81), bed(82);
  LowPass lp, roar;
  // One pass to settle the filters, then the pass that is kept: the loop starts as it ends.
  for (std::size_t i = 0; i < 2 * t.size(); ++i) {
    float v = 0.25f * lp.step(bed.next(), 700) + 0.2f * roar.step(bed.next(), 150);
    // The filters run through both passes, but just the second is written, shifted back to index
    // 0.
    if (i >= t.size()) t.add(i - t.size(), v);
  }
  // Crackles at random, some landing past the end and so at the start of the next pass.
  const int pops = static_cast<int>(len * 14);
  for (int k = 0; k < pops; ++k)
    crack(t, len * rnd.uniform(), 2000 + 4000 * rnd.uniform(), 150 + 250 * rnd.uniform(),
          0.2f + 0.5f * rnd.uniform(), 83 + k);
  return t.finish(0.6f);
}

std::vector<float> clockTick(double len) {
  Track t(len, false);
  Osc o;
  for (std::size_t i = 0; i < t.size(); ++i) t.add(i, 0.6f * pluck(timeOf(i), 0.0005, 90) * o.sine(2700));
  crack(t, 0, 8000, 350, 0.8f, 91);
  return t.finish(0.7f);
}

std::vector<float> heartbeat(double len) {
  Track t(len, false);
  thump(t, 0.0, 80, 48, 13, 1.0f);
  thump(t, 0.26, 75, 45, 15, 0.7f);
  return t.finish(0.9f);
}

// One note with a few soft harmonics and a plucked envelope.
void chime(Track& t, double at, double midi, double hold, float level) {
  Osc a, b, c;
  const double hz = noteHz(midi);
  const std::size_t start = static_cast<std::size_t>(at * kSampleRate);
  const std::size_t n = static_cast<std::size_t>((hold + 0.5) * kSampleRate);
  for (std::size_t i = 0; i < n; ++i) {
    double s = timeOf(i);
    float env = pluck(s, 0.005, 3.0) * gate(s, hold + 0.5, 0, 0.5);
    t.add(start + i, level * env * (0.6f * a.triangle(hz) + 0.3f * b.sine(hz * 2) + 0.1f * c.square(hz)));
  }
}

std::vector<float> complete(double len) {
  Track t(len, false);
  const double notes[] = {72, 76, 79, 84};  // C E G C: up and bright
  for (int k = 0; k < 4; ++k) chime(t, 0.13 * k, notes[k], 0.12, 0.7f);
  // The chord holds len - 1.1 = 0.6 s plus a 0.5 s tail, ending at 1.65 s of 1.7. A clip shorter
  // than 0.6 s would make chime's sample count negative.
  for (double n : {72.0, 76.0, 79.0, 84.0}) chime(t, 0.55, n, len - 1.1, 0.35f);
  return t.finish(0.85f);
}

std::vector<float> failed(double len) {
  Track t(len, false);
  const double notes[] = {67, 66, 65, 64};  // a falling "wah wah wah waaah"
  const double starts[] = {0, 0.3, 0.6, 0.9};
  for (int k = 0; k < 4; ++k) {
    Osc o, vib;
    LowPass lp;
    const double hold = k == 3 ? len - 0.95 : 0.27;
    const std::size_t at = static_cast<std::size_t>(starts[k] * kSampleRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(hold * kSampleRate); ++i) {
      double s = timeOf(i);
      double wobble = k == 3 ? 0.015 * vib.sine(6) : 0.0;
      float env = gate(s, hold, 0.03, 0.08);
      // The envelope also opens the filter, from 300 to 1800 Hz and back, which makes the "wah".
      // Notes sound an octave below the list.
      t.add(at + i, env * lp.step(o.saw(noteHz(notes[k] - 12) * (1 + wobble)), 300 + 1500 * env));
    }
  }
  return t.finish(0.8f);
}

std::vector<float> reward(double len) {
  Track t(len, false);
  Osc a, b;
  const std::size_t first = static_cast<std::size_t>(0.07 * kSampleRate);
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i);
    // Just one side of the choice runs per sample, so b starts at phase 0 when the second note
    // begins, five semitones above the first.
    float v = i < first ? 0.5f * a.square(noteHz(83)) * gate(s, 0.07, 0.002, 0.005)
                        : 0.5f * b.square(noteHz(88)) * pluck(s - 0.07, 0.002, 8.0);
    t.add(i, v);
  }
  return t.finish(0.6f);
}

std::vector<float> click(double len) {
  Track t(len, false);
  Osc o;
  for (std::size_t i = 0; i < t.size(); ++i) t.add(i, pluck(timeOf(i), 0.0005, 140) * o.sine(1500));
  crack(t, 0, 6000, 500, 0.3f, 101);
  return t.finish(0.6f);
}

std::vector<float> carHorn(double len) {
  Track t(len, false);
  Osc a, b;
  LowPass lp;
  for (std::size_t i = 0; i < t.size(); ++i) {
    double s = timeOf(i);
    t.add(i, gate(s, len, 0.02, 0.06) * lp.step(0.5f * (a.square(405) + b.square(510)), 2500));
  }
  return t.finish(0.7f);
}

std::vector<float> engineLoop(double len) {
  Track t(len, true);
  // Whole cycles of every tone in the loop's length, so the loop has no seam.
  const double base = std::round(45 * len) / len;
  Osc a, b, firing;
  Noise rnd(111);
  LowPass lp, air;
  // One pass to settle the filters, then the pass that is kept.
  for (std::size_t i = 0; i < 2 * t.size(); ++i) {
    float pulse = 0.6f + 0.4f * firing.sine(base / 2);
    float tone = 0.6f * a.saw(base) + 0.3f * b.square(base * 2);
    float v = pulse * lp.step(tone, 500) + 0.1f * air.step(rnd.next(), 400);
    if (i >= t.size()) t.add(i - t.size(), v);
  }
  return t.finish(0.5f);
}

// The length is ignored: the maker uses the same constant as its table row. The parameter is there
// to fit Def::make.
std::vector<float> gameplayMusic(double) {
  return makeGameplayMusic();
}
std::vector<float> menuMusic(double) {
  return makeMenuMusic();
}

// One row per sound. seconds goes to make and also answers clipLength; loop is copied into the
// Clip, while the maker chooses its Track's wrapping itself, so the two must agree.
struct Def {
  const char* name;
  double seconds;
  bool loop;
  std::vector<float> (*make)(double seconds);
};

constexpr Def kDefs[] = {
    {"punch", 0.22, false, punch},
    {"kick", 0.34, false, kick},
    {"whoosh", 0.45, false, whoosh},
    {"special", 1.1, false, special},
    {"hit", 0.3, false, hit},
    {"death", 1.3, false, death},
    {"splat", 0.45, false, splat},
    {"explosion", 2.2, false, explosion},
    {"fire", 2.0, true, fire},
    {"clock_tick", 0.1, false, clockTick},
    {"heartbeat", 0.8, false, heartbeat},
    {"complete", 1.7, false, complete},
    {"failed", 1.8, false, failed},
    {"reward", 0.4, false, reward},
    {"click", 0.05, false, click},
    {"car_horn", 0.7, false, carHorn},
    {"engine_loop", 1.0, true, engineLoop},
    {"music_gameplay", kGameplayMusicSeconds, true, gameplayMusic},
    {"music_menu", kMenuMusicSeconds, true, menuMusic},
};

const Def* findDef(std::string_view name) {
  for (auto& d : kDefs)
    if (name == d.name) return &d;
  return nullptr;
}

}  // namespace

// Built by the first caller, while other threads wait, and never changed after, so the pointers
// findClip hands out stay valid while the program runs. That first call makes all the sounds, so
// it costs far more than later ones.
const std::vector<Clip>& bank() {
  static const std::vector<Clip> clips = [] {
    std::vector<Clip> out;
    for (auto& d : kDefs) out.push_back(Clip{d.name, d.loop, d.make(d.seconds)});
    return out;
  }();
  return clips;
}

const Clip* findClip(std::string_view name) {
  for (auto& c : bank())
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> clipNames() {
  std::vector<std::string> out;
  for (auto& d : kDefs) out.emplace_back(d.name);
  return out;
}

}  // namespace rumble::audio

namespace rumble {

// From the table, so that asking a length never makes the sounds (headless runs need only this).
double clipLength(const std::string& clip) {
  // The same rounding as Track, so the answer matches the samples made: 0.22 s is 9702 samples. An
  // unknown name gives 0, which makes a one-shot count as over at once.
  const auto* d = audio::findDef(clip);
  return d ? static_cast<double>(std::lround(d->seconds * audio::kSampleRate)) / audio::kSampleRate : 0.0;
}

}  // namespace rumble
