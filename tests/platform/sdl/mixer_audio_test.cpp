#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/log_capture.h"
#include "platform/audio.h"
#include "platform/sdl/mixer_audio.h"

namespace {

std::shared_ptr<const engine::audio::ClipData> Tone(const char* name, float seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * engine::audio::kSampleRate));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(i * 0.05f);
  engine::audio::RegisterClip(name, std::move(samples));
  return engine::audio::FindClip(name);
}

class Mixer : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio_ = engine::sdl::MixerAudio::Open();
    ASSERT_NE(audio_, nullptr);
  }
  std::shared_ptr<engine::sdl::MixerAudio> audio_;
};

// What the device would play: the mixed stream, listened to on the mixer's own thread.
TEST_F(Mixer, ClipsReachTheMixAtTheirVolume) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  ASSERT_EQ(format, AUDIO_S16SYS);  // what the mixer asks the device for
  struct Ear {
    std::atomic<int> loudest{0};
  } ear;
  Mix_SetPostMix(
      [](void* udata, Uint8* stream, int len) {
        auto* e = static_cast<Ear*>(udata);
        const auto* samples = reinterpret_cast<const Sint16*>(stream);
        int peak = e->loudest.load();
        for (int i = 0; i < len / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        e->loudest.store(peak);
      },
      &ear);
  auto listen = [&](float volume) {
    ear.loudest = 0;
    auto v = audio_->Start(Tone("test/long", 5), true, volume);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ear.loudest = 0;
    for (int i = 0; i < 100 && ear.loudest < 1000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int heard = ear.loudest;
    audio_->Stop(v);
    return heard;
  };
  int full = listen(1), half = listen(0.5f);
  Mix_SetPostMix(nullptr, nullptr);
  // The tone peaks at 0.5 of full scale.
  EXPECT_NEAR(full, 16384, 1200);
  EXPECT_NEAR(half, 8192, 800);
}

TEST_F(Mixer, PlaysUntilStopped) {
  auto clip = Tone("test/long", 5);
  auto v = audio_->Start(clip, false, 1);
  EXPECT_TRUE(audio_->IsPlaying(v));
  audio_->Stop(v);
  EXPECT_FALSE(audio_->IsPlaying(v));
  audio_->Stop(v);  // stopping again does nothing
  EXPECT_FALSE(audio_->IsPlaying(0));
}

// The mixer reports a paused channel as playing; a paused sound must not count as one.
TEST_F(Mixer, PausedChannelDoesNotCountAsPlaying) {
  auto v = audio_->Start(Tone("test/long", 5), true, 1);
  int channel = audio_->ChannelOf(v);
  ASSERT_GE(channel, 0);
  Mix_Pause(channel);
  ASSERT_TRUE(Mix_Playing(channel));
  EXPECT_FALSE(audio_->IsPlaying(v));
  Mix_Resume(channel);
  EXPECT_TRUE(audio_->IsPlaying(v));
}

// The game left in the background: every voice holds where it is, one started meanwhile
// starts held, and none of them stops counting as playing (the sound pool must not hand
// the held music's source to another sound). Coming back lets them all go on.
TEST_F(Mixer, PausingTheOutputHoldsEveryVoiceAndTheyStillCountAsPlaying) {
  auto music = audio_->Start(Tone("test/long", 5), true, 1);
  audio_->SetPaused(true);
  auto effect = audio_->Start(Tone("test/effect", 5), false, 1);
  for (auto v : {music, effect}) {
    ASSERT_GE(audio_->ChannelOf(v), 0);
    EXPECT_TRUE(Mix_Paused(audio_->ChannelOf(v))) << v;
    EXPECT_TRUE(audio_->IsPlaying(v)) << v;
  }
  audio_->SetPaused(false);
  for (auto v : {music, effect}) {
    EXPECT_FALSE(Mix_Paused(audio_->ChannelOf(v))) << v;
    EXPECT_TRUE(audio_->IsPlaying(v)) << v;
  }
}

TEST_F(Mixer, OneShotEndsInRealTimeWhileALoopGoesOn) {
  auto clip = Tone("test/short", 0.05f);
  auto once = audio_->Start(clip, false, 1);
  auto looped = audio_->Start(clip, true, 1);
  for (int i = 0; i < 100 && audio_->IsPlaying(once); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(audio_->IsPlaying(once));
  EXPECT_TRUE(audio_->IsPlaying(looped));
}

// A voice whose channel was handed to a newer sound is over, even though the channel plays.
TEST_F(Mixer, ReusedChannelBelongsToTheNewVoice) {
  auto clip = Tone("test/short", 0.05f);
  auto first = audio_->Start(clip, false, 1);
  int channel = audio_->ChannelOf(first);
  for (int i = 0; i < 100 && audio_->IsPlaying(first); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto second = audio_->Start(Tone("test/long", 5), true, 1);
  ASSERT_EQ(audio_->ChannelOf(second), channel);
  EXPECT_FALSE(audio_->IsPlaying(first));
  EXPECT_TRUE(audio_->IsPlaying(second));
}

TEST_F(Mixer, RunsOutOfChannelsNever) {
  auto clip = Tone("test/long", 5);
  std::vector<engine::audio::Output::Voice> voices;
  for (int i = 0; i < 40; ++i) voices.push_back(audio_->Start(clip, true, 0.5f));
  for (auto v : voices) EXPECT_TRUE(audio_->IsPlaying(v));
}

TEST_F(Mixer, VolumeGoesToTheChannel) {
  auto v = audio_->Start(Tone("test/long", 5), true, 0.5f);
  int channel = audio_->ChannelOf(v);
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
  audio_->SetVolume(v, 2);  // clamped
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
}

TEST(MixerFallback, WithoutASoundDeviceTheDummyDriverPlaysSilently) {
  app::LogCapture log;
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto audio = engine::sdl::MixerAudio::Open();
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->driver(), "dummy");
  EXPECT_EQ(log.Count("playing silently on SDL's dummy driver"), 1);
  auto v = audio->Start(Tone("test/long", 5), false, 1);
  EXPECT_TRUE(audio->IsPlaying(v));
}

}  // namespace
