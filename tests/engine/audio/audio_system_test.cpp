/*
 * Mixes blocks of sound by hand and compares the 16-bit samples, so that most of these tests need
 * no sound device. A Rig pairs a fresh World with its AudioSystem: a test sets up sources, runs a
 * world frame so that the system takes up the change, then pulls samples through mix. Each mix
 * moves the playing voices on by the frames asked for, so the sizes of earlier calls matter as
 * much as their order. The device tests steer SDL through environment variables, which Env has to
 * set before the Rig opens the device.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/synth.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace rumble {
namespace {

constexpr double kFrame = 1.0 / 60;

// Without a device only the test pulls samples, so the results repeat exactly. The audio pointer
// is borrowed from world and is good only as long as the Rig lives.
struct Rig {
  World world;
  AudioSystem* audio = nullptr;
  explicit Rig(bool withDevice = false) {
    installAudio(world, withDevice);
    audio = world.system<AudioSystem>();
  }
  AudioSource& source(const char* clip, bool loop = false, bool music = false) {
    return world.createObject(std::string("src_") + clip).addComponent<AudioSource>(clip, loop, music);
  }
  // One frame is a sample for each channel, so 512 frames fill 1024 values in stereo. The filler
  // 12345 is loud: a mix that left the buffer alone, or added to it, would show up wherever a test
  // expects silence.
  std::vector<std::int16_t> mix(int frames) {
    std::vector<std::int16_t> buf(static_cast<std::size_t>(frames) * AudioSystem::kChannels, 12345);
    audio->mix(buf.data(), frames);
    return buf;
  }
};

// Magnitudes are taken as int, so -32768 gives 32768, which an int16_t could not hold. An empty
// buffer gives 0, the same as silence.
int peak(const std::vector<std::int16_t>& b) {
  int p = 0;
  for (auto s : b) p = std::max(p, std::abs(int(s)));
  return p;
}

TEST(AudioSystem, PlayedClipIsHeardStoppedOrNeverPlayedIsNot) {
  Rig rig;
  EXPECT_FALSE(rig.audio->deviceOpen());
  AudioSource& punch = rig.source("punch");
  AudioSource& idle = rig.source("explosion");
  (void)idle;
  // Two sources exist but neither was told to play, so the silence below shows that adding a
  // source does not start it.
  rig.world.frame(kFrame);
  EXPECT_EQ(peak(rig.mix(512)), 0) << "nothing plays yet (and the buffer is overwritten, not added to)";

  punch.play();
  rig.world.frame(kFrame);
  auto heard = rig.mix(512);
  EXPECT_GT(peak(heard), 3000);
  // Samples are interleaved left, right, so the step of 2 compares the two channels of one frame.
  for (std::size_t i = 0; i + 1 < heard.size(); i += 2) ASSERT_EQ(heard[i], heard[i + 1]) << "both channels";

  punch.stop();
  rig.world.frame(kFrame);
  EXPECT_EQ(peak(rig.mix(512)), 0);
}

TEST(AudioSystem, OneShotEndsAtItsLengthLoopGoesOn) {
  Rig rig;
  AudioSource& once = rig.source("click");
  once.play();
  rig.world.frame(kFrame);
  // The clip has one sample for each output frame, so mixing len frames uses up a one-shot exactly
  // and the next block must be silent.
  const int len = static_cast<int>(audio::findClip("click")->samples.size());
  auto first = rig.mix(len);
  EXPECT_GT(peak(first), 1000);
  EXPECT_EQ(peak(rig.mix(len)), 0);
  rig.world.frame(kFrame);  // still "playing" by the game clock for a moment: must not start over
  EXPECT_EQ(peak(rig.mix(len)), 0);

  AudioSource& fire = rig.source("fire", true);
  fire.play();
  rig.world.frame(kFrame);
  const int fireLen = static_cast<int>(audio::findClip("fire")->samples.size());
  // Uses up the whole clip, so what the next 4096 frames hold can come only from the loop starting
  // over.
  rig.mix(fireLen);
  EXPECT_GT(peak(rig.mix(4096)), 1000) << "a loop plays past its length";
}

TEST(AudioSystem, PlayAgainStartsFromTheBeginning) {
  Rig rig;
  AudioSource& s = rig.source("explosion");
  s.play();
  rig.world.frame(kFrame);
  auto opening = rig.mix(2048);
  // Takes the mix on to frame 6144, so the last block can equal the opening only if the second
  // play() went back to the start.
  rig.mix(4096);
  s.play();
  rig.world.frame(kFrame);
  EXPECT_EQ(rig.mix(2048), opening);
}

// expectedGain is the source's volume times that of its own group, or 0 when muted; the other
// group's volume must not count. In source_and_group_multiply that is 0.5 * 0.5 = 0.25.
struct VolumeCase {
  const char* name;
  bool music;
  float sourceVolume, musicVolume, effectsVolume;
  bool muted;
  float expectedGain;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// messages instead of its raw bytes.
void PrintTo(const VolumeCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioVolume : public ::testing::TestWithParam<VolumeCase> {};

// Plays the same clip in two worlds, one at the default volumes and one at the case's, and
// compares them sample by sample.
TEST_P(AudioVolume, ScalesTheRightSounds) {
  const auto& c = GetParam();
  const char* clip = c.music ? "music_menu" : "death";
  Rig ref, rig;
  ref.source(clip, c.music, c.music).play();
  AudioSource& s = rig.source(clip, c.music, c.music);
  s.volume = c.sourceVolume;
  s.play();
  rig.audio->setMusicVolume(c.musicVolume);
  rig.audio->setEffectsVolume(c.effectsVolume);
  rig.audio->setMuted(c.muted);
  ref.world.frame(kFrame);
  rig.world.frame(kFrame);
  auto a = ref.mix(8192), b = rig.mix(8192);
  // A silent reference would match at any gain, so it has to be loud before the comparison means
  // anything.
  ASSERT_GT(peak(a), 5000);
  // The tolerance leaves room for rounding to whole samples: 5001 at gain 0.25 expects 1250.25,
  // and 1249 to 1251 pass.
  for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(b[i], a[i] * c.expectedGain, 1.5) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioVolume,
    ::testing::Values(VolumeCase{"effects_half", false, 1, 1, 0.5f, false, 0.5f},
                      VolumeCase{"music_volume_leaves_effects", false, 1, 0.1f, 1, false, 1},
                      VolumeCase{"music_quarter", true, 1, 0.25f, 1, false, 0.25f},
                      VolumeCase{"effects_volume_leaves_music", true, 1, 1, 0, false, 1},
                      VolumeCase{"source_and_group_multiply", false, 0.5f, 1, 0.5f, false, 0.25f},
                      VolumeCase{"muted", true, 1, 1, 1, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioSystem, MutedSoundsKeepTheirPlace) {
  Rig ref, rig;
  ref.source("music_gameplay", true, true).play();
  rig.source("music_gameplay", true, true).play();
  ref.world.frame(kFrame);
  rig.world.frame(kFrame);
  // Both rigs move on by 3000 frames, one heard and one muted. If muting paused the voice, rig
  // would lag by 3000 frames and the last comparison would fail.
  ref.mix(3000);
  rig.audio->setMuted(true);
  EXPECT_EQ(peak(rig.mix(3000)), 0);
  rig.audio->setMuted(false);
  EXPECT_EQ(rig.mix(1000), ref.mix(1000)) << "focus back: the music goes on where it would have been";
}

TEST(AudioSystem, SoundsOfDestroyedOrHiddenObjectsStop) {
  Rig rig;
  AudioSource& a = rig.source("fire", true);
  AudioSource& b = rig.source("engine_loop", true);
  a.play();
  b.play();
  rig.world.frame(kFrame);
  EXPECT_EQ(rig.audio->voiceCount(), 2u);
  // Two ways to lose a voice: one source goes with its object, the other stays on an object that
  // is no longer active.
  rig.world.destroy(a.gameObject());
  b.gameObject().setActive(false);
  rig.world.frame(kFrame);
  rig.world.frame(kFrame);
  EXPECT_EQ(rig.audio->voiceCount(), 0u);
  EXPECT_EQ(peak(rig.mix(512)), 0);
}

TEST(AudioSystem, UnknownClipIsSilentWithOneWarning) {
  std::vector<std::string> warnings;
  int sink = log::addSink([&](LogLevel l, const std::string& line) {
    if (l == LogLevel::Warning) warnings.push_back(line);
  });
  Rig rig;
  AudioSource& s = rig.source("no_such_sound", true);
  s.play();
  for (int i = 0; i < 5; ++i) rig.world.frame(kFrame);
  // The sink refers to the local warnings, so it is removed before the first ASSERT, which returns
  // from the test when it fails.
  log::removeSink(sink);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no_such_sound"), std::string::npos);
  EXPECT_EQ(peak(rig.mix(512)), 0);
}

// Sets an environment variable for one test.
struct Env {
  // The old value is copied because setenv may invalidate the pointer getenv returned. The name is
  // kept as a bare pointer and must outlive the object.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~Env() {
    if (old_.empty())
      unsetenv(name_);
    else
      setenv(name_, old_.c_str(), 1);
  }
  const char* name_;
  std::string old_;
};

TEST(AudioDevice, HeadlessOpensNoAudioAtAll) {
  Rig rig(false);
  EXPECT_FALSE(rig.audio->deviceOpen());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
}

TEST(AudioDevice, MissingDriverFallsBackToDummyWithOneWarning) {
  Env driver("SDL_AUDIODRIVER", "no_such_driver");
  int warnings = 0, errors = 0;
  int sink = log::addSink([&](LogLevel l, const std::string&) {
    warnings += l == LogLevel::Warning;
    errors += l == LogLevel::Error;
  });
  {
    // The inner scope ends the Rig while the sink still counts, so messages from the shutdown are
    // included and the driver check at the end sees audio closed.
    Rig rig(true);
    EXPECT_TRUE(rig.audio->deviceOpen());
    EXPECT_EQ(rig.audio->driver(), "dummy");
  }
  log::removeSink(sink);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr) << "audio is shut down with the system";
}

// With no sound card the console holds our one warning and nothing of libasound's own. ALSA_CARD names a
// card no machine has, so the open fails here whatever the machine has.
TEST(AudioDevice, AlsaWithoutACardLeavesOnlyOurLine) {
  Env driver("SDL_AUDIODRIVER", "alsa");
  Env card("ALSA_CARD", "97");
  const auto file =
      std::filesystem::temp_directory_path() / ("rumble-stderr-" + std::to_string(getpid()) + ".txt");
  int warnings = 0;
  int sink = log::addSink([&](LogLevel l, const std::string&) { warnings += l == LogLevel::Warning; });
  // Flushed first so that earlier output does not land in the capture. Descriptor 2 itself is
  // switched, because a C library writes there directly and the log sinks would not see it.
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* capture = std::fopen(file.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  {
    Rig rig(true);
    EXPECT_TRUE(rig.audio->deviceOpen());
  }
  // Flush before switching back, or late text would go to the real console. The Rig has ended by
  // now, so its shutdown output is captured too.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  log::removeSink(sink);
  std::ifstream in(file);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
  EXPECT_EQ(warnings, 1);
}

TEST(AudioDevice, DiskDriverReceivesThePlayedSound) {
  const auto file =
      std::filesystem::temp_directory_path() / ("rumble-audio-" + std::to_string(getpid()) + ".raw");
  std::filesystem::remove(file);
  Env driver("SDL_AUDIODRIVER", "disk");
  Env out("SDL_DISKAUDIOFILE", file.c_str());
  Env pace("SDL_DISKAUDIODELAY", "0");  // the thread writes as fast as it can: no waiting in real time
  {
    // The wait in this scope lasts at most 400 * 5 ms = 2 s. The Rig ends with the scope, before
    // the file is read.
    Rig rig(true);
    ASSERT_TRUE(rig.audio->deviceOpen());
    EXPECT_EQ(rig.audio->driver(), "disk");
    rig.source("music_menu", true, true).play();
    rig.world.frame(kFrame);
    // The device thread runs on its own; wait (bounded) until it has written a few buffers.
    for (int i = 0; i < 400 && (!std::filesystem::exists(file) || std::filesystem::file_size(file) < 65536);
         ++i)
      SDL_Delay(5);
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(file);
  ASSERT_GE(bytes.size(), 65536u);
  int loud = 0;
  // The file is read as bare 16-bit samples; memcpy avoids reading an int16_t through a char
  // pointer. 65536 bytes are 32768 samples, so silent buffers from before the sound started do no
  // harm.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::int16_t s;
    std::memcpy(&s, &bytes[i], 2);
    loud += std::abs(int(s)) > 1000;
  }
  EXPECT_GT(loud, 1000);
}

}  // namespace
}  // namespace rumble
