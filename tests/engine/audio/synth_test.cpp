#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio.h"

namespace rumble {
namespace {

// Every sound the game asks for by name.
const char* const kGameSounds[] = {"punch",      "kick",      "special",  "hit",        "death",
                                   "splat",      "explosion", "fire",     "clock_tick", "heartbeat",
                                   "complete",   "failed",    "reward",   "click",      "music_gameplay",
                                   "music_menu", "whoosh",    "car_horn", "engine_loop"};

class SynthClip : public ::testing::TestWithParam<const char*> {};

TEST_P(SynthClip, IsMadeAudibleCleanAndAsLongAsItsLengthSays) {
  const audio::Clip* clip = audio::findClip(GetParam());
  ASSERT_NE(clip, nullptr);
  ASSERT_FALSE(clip->samples.empty());
  // clipLength answers from the table without making the sounds: it must agree with what was made.
  EXPECT_DOUBLE_EQ(clipLength(GetParam()), clip->seconds());

  double energy = 0;
  float peak = 0, biggestStep = 0;
  for (std::size_t i = 0; i < clip->samples.size(); ++i) {
    float v = clip->samples[i];
    ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
    peak = std::max(peak, std::fabs(v));
    energy += double(v) * v;
    if (i > 0) biggestStep = std::max(biggestStep, std::fabs(v - clip->samples[i - 1]));
  }
  const double rms = std::sqrt(energy / clip->samples.size());
  EXPECT_LE(peak, 1.0f);
  EXPECT_GT(peak, 0.3f);
  EXPECT_GT(rms, 0.02) << "too quiet to hear";
  if (clip->loop) {
    // The jump from the last sample back to the first is no bigger than the sound's own steps.
    EXPECT_LE(std::fabs(clip->samples.back() - clip->samples.front()), biggestStep + 1e-6f);
  } else {
    EXPECT_LT(std::fabs(clip->samples.back()), 0.01f) << "a one-shot ends in silence, not a click";
  }
}

INSTANTIATE_TEST_SUITE_P(Bank, SynthClip, ::testing::ValuesIn(kGameSounds),
                         [](const auto& info) { return std::string(info.param); });

TEST(Synth, BankHoldsExactlyTheGameSoundsAndTheLoopsAreTheRightOnes) {
  std::vector<std::string> names = audio::clipNames();
  std::vector<std::string> expected(std::begin(kGameSounds), std::end(kGameSounds));
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const char* loop : {"fire", "engine_loop", "music_gameplay", "music_menu"})
    EXPECT_TRUE(audio::findClip(loop)->loop) << loop;
  EXPECT_FALSE(audio::findClip("punch")->loop);
  EXPECT_EQ(audio::findClip("nope"), nullptr);
  EXPECT_EQ(clipLength("nope"), 0.0);
  EXPECT_EQ(clipLength(""), 0.0);
  // Music runs whole bars: four at 128 and at 100 beats a minute.
  EXPECT_DOUBLE_EQ(clipLength("music_gameplay"), 7.5);
  EXPECT_DOUBLE_EQ(clipLength("music_menu"), 9.6);
}

TEST(Synth, SoundsDifferFromOneAnother) {
  // A table mix-up (two names making the same sound) shows as identical openings.
  const auto& bank = audio::bank();
  for (std::size_t a = 0; a < bank.size(); ++a)
    for (std::size_t b = a + 1; b < bank.size(); ++b) {
      std::size_t n = std::min({bank[a].samples.size(), bank[b].samples.size(), std::size_t{2000}});
      bool same = std::equal(bank[a].samples.begin(), bank[a].samples.begin() + n, bank[b].samples.begin());
      EXPECT_FALSE(same) << bank[a].name << " and " << bank[b].name;
    }
}

}  // namespace
}  // namespace rumble
