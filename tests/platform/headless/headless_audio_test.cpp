#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/log_capture.h"
#include "platform/audio.h"
#include "platform/headless/headless_audio.h"

namespace {

constexpr float kStep = 1.0f / 60;

// An engine with the silent output and one source playing a clip of `seconds`.
class HeadlessSound : public testing::Test {
 protected:
  HeadlessSound() {
    engine::RegisterAudioComponents();
    e.AddSystem(audio);
  }
  engine::AudioSource& Source(float seconds, bool loop = false, bool playOnAwake = false) {
    engine::audio::RegisterClip(
        "test/clip", std::vector<float>(static_cast<std::size_t>(seconds * engine::audio::kSampleRate), 0.1f));
    return SourceOfRegisteredClip(loop, playOnAwake);
  }
  engine::AudioSource& SourceOfRegisteredClip(bool loop = false, bool playOnAwake = false) {
    engine::GameObject& go = e.CreateObject("Speaker");
    go.SetActive(false);
    auto& clip = go.AddComponent<engine::AudioClip>();
    clip.sound = "test/clip";
    auto& source = go.AddComponent<engine::AudioSource>();
    source.clip = &clip;
    source.loop = loop;
    source.playOnAwake = playOnAwake;
    go.SetActive(true);
    return source;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.Frame(kStep);
  }
  app::LogCapture log;
  engine::Engine e;
  std::shared_ptr<engine::headless::HeadlessAudio> audio = std::make_shared<engine::headless::HeadlessAudio>();
};

// A clip of 0.25 s lasts exactly 15 frames of 1/60 s, however fast the test runs.
TEST_F(HeadlessSound, OneShotPlaysForItsLengthInFrames) {
  auto& source = Source(0.25f);
  source.Play();
  // 14 frames are about 0.233 s of the 0.25 s clip, so it still plays; the next frame reaches the
  // end.
  Frames(14);
  EXPECT_TRUE(source.isPlaying());
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
}

// The game's clips are rendered on first use: a headless run keeps their time from the
// length alone, and the one render happens once however many threads ask at once.
TEST_F(HeadlessSound, AClipRenderedOnFirstUseKeepsTimeWithoutBeingRendered) {
  std::atomic<int> renders = 0;
  engine::audio::RegisterClip("test/clip", 15 * engine::audio::kSampleRate / 60, [&renders] {
    ++renders;
    return std::vector<float>(15 * engine::audio::kSampleRate / 60, 0.1f);
  });
  auto& source = SourceOfRegisteredClip();
  source.Play();
  Frames(14);
  EXPECT_TRUE(source.isPlaying());
  Frames(1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(renders, 0);

  auto clip = engine::audio::FindClip("test/clip");
  std::size_t seen[2] = {};
  {
    std::jthread a([&] { seen[0] = clip->samples().size(); });
    std::jthread b([&] { seen[1] = clip->samples().size(); });
  }
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(seen[0], clip->samples().size());
  EXPECT_EQ(seen[1], clip->samples().size());
  EXPECT_EQ(clip->samples().size(), 15u * engine::audio::kSampleRate / 60);
}

TEST_F(HeadlessSound, RunsOnUnscaledTime) {
  auto& source = Source(0.25f);
  e.SetTimeScale(0);  // a full-screen ad froze the game; its sounds still end
  source.Play();
  Frames(15);
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(HeadlessSound, LoopGoesOnAndWraps) {
  auto& source = Source(0.1f, /*loop=*/true);
  source.Play();
  Frames(100);
  EXPECT_TRUE(source.isPlaying());
  ASSERT_EQ(audio->voices().size(), 1u);
  // The loop lasts 6 frames. 100 frames make 16 full rounds and 4 frames more, so the position is
  // near 0.067 s; without wrapping it would be about 1.67 s.
  EXPECT_LT(audio->voices().begin()->second.position, 0.1);
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(audio->voices().empty());
}

TEST_F(HeadlessSound, PlayRestartsFromTheBeginning) {
  auto& source = Source(0.25f);
  source.Play();
  Frames(10);
  source.Play();
  // 20 frames have passed in all, more than the 15 the clip lasts, so it can still be playing only
  // if the second Play went back to the start. The single voice shows that the old one was not
  // left running beside it.
  Frames(10);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(audio->voices().size(), 1u);
}

TEST_F(HeadlessSound, PlaysOnActivationOnlyWhenAsked) {
  auto& quiet = Source(1, false, /*playOnAwake=*/false);
  EXPECT_FALSE(quiet.isPlaying());
  auto& eager = Source(1, false, /*playOnAwake=*/true);
  EXPECT_TRUE(eager.isPlaying());
  eager.gameObject().SetActive(false);
  EXPECT_FALSE(eager.isPlaying());
  EXPECT_TRUE(audio->voices().empty());
  // Activating the object again starts the sound again; playOnAwake is not limited to the first
  // time.
  eager.gameObject().SetActive(true);
  EXPECT_TRUE(eager.isPlaying());
}

TEST_F(HeadlessSound, DisablingOrDestroyingASourceSilencesIt) {
  auto& disabled = Source(1);
  disabled.Play();
  disabled.SetEnabled(false);
  EXPECT_FALSE(disabled.isPlaying());
  auto& destroyed = Source(1);
  destroyed.Play();
  // One voice, not two: the disabled source has already given up its own.
  ASSERT_EQ(audio->voices().size(), 1u);
  e.Destroy(destroyed.gameObject());
  // Destroy takes effect with the frame, so the voice is looked for only after one has run.
  Frames(1);
  EXPECT_TRUE(audio->voices().empty());
}

TEST_F(HeadlessSound, VolumeReachesThePlayingVoice) {
  auto& source = Source(1);
  source.SetVolume(0.3f);
  source.Play();
  ASSERT_EQ(audio->voices().size(), 1u);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.volume, 0.3f);
  // Set while the voice plays: the value is clamped to 1 and reaches the voice without a new Play.
  source.SetVolume(1.7f);
  EXPECT_FLOAT_EQ(source.volume(), 1);
  EXPECT_FLOAT_EQ(audio->voices().begin()->second.volume, 1);
}

TEST_F(HeadlessSound, ManySourcesPlayTogether) {
  std::vector<engine::AudioSource*> sources;
  for (int i = 0; i < 5; ++i) sources.push_back(&Source(0.5f));
  for (auto* s : sources) s->Play();
  // 0.5 s is 30 frames. All five started with no frame between them, so they end together on the
  // thirtieth.
  Frames(29);
  for (auto* s : sources) EXPECT_TRUE(s->isPlaying());
  Frames(1);
  for (auto* s : sources) EXPECT_FALSE(s->isPlaying());
}

// The music is made on a thread while the game starts: a source asked to play it before it
// is there waits (and counts as playing, so the sound pool leaves it alone), then starts it
// at the next frame after it arrives; a stop in between cancels the wait.
TEST_F(HeadlessSound, ClipStillBeingMadeStartsOnceItIsThere) {
  // Registered to render on first use, then being made on another thread: the source
  // waits for the one being made instead of starting (and rendering) the other.
  engine::audio::RegisterClip("test/coming", 4410, [] { return std::vector<float>(4410, 0.1f); });
  engine::audio::ExpectClip("test/coming");
  engine::GameObject& go = e.CreateObject("Music");
  auto& clip = go.AddComponent<engine::AudioClip>();
  clip.sound = "test/coming";
  auto& source = go.AddComponent<engine::AudioSource>();
  source.clip = &clip;
  source.loop = true;
  source.Play();
  Frames(3);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(audio->voices().empty());
  EXPECT_FALSE(log.Contains("no sound named"));

  engine::audio::RegisterClip("test/coming", std::vector<float>(4410, 0.1f));
  Frames(1);
  ASSERT_EQ(audio->voices().size(), 1u);
  EXPECT_TRUE(audio->voices().begin()->second.loop);

  engine::audio::ExpectClip("test/stopped");
  clip.sound = "test/stopped";
  source.Play();
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  engine::audio::RegisterClip("test/stopped", std::vector<float>(4410, 0.1f));
  Frames(2);
  EXPECT_TRUE(audio->voices().empty());
}

}  // namespace
