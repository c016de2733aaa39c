#include <gtest/gtest.h>

#include <cmath>

#include "app/log_capture.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "support/table_rows.h"

namespace {

using engine::Vector3;

class Components : public testing::Test {
 protected:
  Components() {
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) e.Frame(dt);
  }
  app::LogCapture log;
  engine::Engine e;
};

// Growing keeps the existing points. Shrinking forgets the ones cut off, so a point that returns
// after growing again is zero, and a negative count is treated as none.
TEST_F(Components, LineKeepsItsPointsWhenItGrows) {
  auto& line = e.CreateObject("Trail").AddComponent<engine::LineRenderer>();
  line.SetPositionCount(2);
  line.SetPosition(0, {1, 2, 3});
  line.SetPosition(1, {4, 5, 6});
  line.SetPositionCount(3);
  line.SetPosition(2, {7, 8, 9});
  EXPECT_EQ(line.GetPosition(0), (Vector3{1, 2, 3}));
  EXPECT_EQ(line.GetPosition(1), (Vector3{4, 5, 6}));
  EXPECT_EQ(line.GetPosition(2), (Vector3{7, 8, 9}));
  line.SetPositionCount(1);
  EXPECT_EQ(line.positionCount(), 1);
  line.SetPositionCount(2);
  EXPECT_EQ(line.GetPosition(1), Vector3::Zero());
  line.SetPositionCount(-5);
  EXPECT_EQ(line.positionCount(), 0);
}

// Two writes and one read use a bad index, and each logs its own line. The read gives zero, and
// the stored points stay as they were.
TEST_F(Components, LinePointsOutsideItsCountAreRefused) {
  auto& line = e.CreateObject("Trail").AddComponent<engine::LineRenderer>();
  line.SetPositionCount(2);
  line.SetPosition(2, {1, 1, 1});
  line.SetPosition(-1, {1, 1, 1});
  EXPECT_EQ(line.GetPosition(5), Vector3::Zero());
  EXPECT_EQ(log.Count("is outside its 2 points"), 3);
  EXPECT_EQ(line.positions(), (std::vector<Vector3>{{}, {}}));
}

// A clip that grows an object from nothing while sliding it right; rotation is left alone.
engine::AnimationClip PopIn(bool loop) {
  engine::AnimationClip clip;
  clip.name = "PopIn";
  clip.length = 1;
  clip.loop = loop;
  // Overshoots to 1.2 at half time before settling at 1, so a sampler that ignored the middle key
  // would be caught.
  clip.scaleKeys = {{0, {0, 0, 0}}, {0.5f, {1.2f, 1.2f, 1.2f}}, {1, {1, 1, 1}}};
  // Sampling must give the same motion whatever the order in which the keys are listed.
  clip.positionKeys = {{1, {10, 0, 0}}, {0, {0, 0, 0}}};  // out of order on purpose
  return clip;
}

struct AnimationCase {
  const char* label;
  bool loop;
  int frames;  // of 0.1 s after Play
  float scale, x;
  bool playing;
};

class AnimationSampling : public Components, public testing::WithParamInterface<AnimationCase> {};

TEST_P(AnimationSampling, InterpolatesBetweenKeys) {
  const AnimationCase& c = GetParam();
  engine::GameObject& go = e.CreateObject("Panel");
  go.transform().SetLocalEulerAngles({0, 0, 30});
  auto& anim = go.AddComponent<engine::Animation>();
  anim.playAutomatically = false;
  anim.clip = PopIn(c.loop);
  e.Frame(0.1f);  // Start
  anim.Play();
  Frames(c.frames);
  EXPECT_NEAR(go.transform().localScale().x, c.scale, 1e-4f) << c.label;
  EXPECT_NEAR(go.transform().localPosition().x, c.x, 1e-4f) << c.label;
  EXPECT_NEAR(go.transform().localEulerAngles().z, 30, 1e-3f) << c.label;
  EXPECT_EQ(anim.isPlaying(), c.playing) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Times, AnimationSampling,
                         testing::Values(AnimationCase{"at_play", false, 0, 0, 0, true},
                                         AnimationCase{"rising", false, 2, 0.48f, 2, true},
                                         AnimationCase{"at_peak", false, 5, 1.2f, 5, true},
                                         AnimationCase{"settling", false, 7, 1.12f, 7, true},
                                         AnimationCase{"held_at_end", false, 15, 1, 10, false},
                                         AnimationCase{"looping_wraps", true, 12, 0.48f, 2, true}),
                         test::ByLabel());

TEST_F(Components, AnimationPlaysOnActivationAndStopHoldsThePose) {
  engine::GameObject& go = e.CreateObject("Panel");
  // Inactive while the component is added and given its clip, so that activation is what starts
  // the playback.
  go.SetActive(false);
  auto& anim = go.AddComponent<engine::Animation>();
  anim.clip = PopIn(false);
  EXPECT_FALSE(anim.isPlaying());
  go.SetActive(true);
  EXPECT_TRUE(anim.isPlaying());
  Frames(3);
  anim.Stop();
  float held = go.transform().localScale().x;
  Frames(3);
  EXPECT_FALSE(anim.isPlaying());
  EXPECT_FLOAT_EQ(go.transform().localScale().x, held);
  // Playing again starts from the beginning and shows the first key at once, without waiting for a
  // frame.
  anim.Play();
  EXPECT_FLOAT_EQ(go.transform().localScale().x, 0);
}

TEST_F(Components, AnimationFollowsGameTime) {
  engine::GameObject& go = e.CreateObject("Panel");
  auto& anim = go.AddComponent<engine::Animation>();
  anim.clip = PopIn(false);
  // Frames still run at time scale 0, but the clip must not advance. The five frames after that
  // count in full, giving 0.5 s.
  e.SetTimeScale(0);
  Frames(5);
  EXPECT_FLOAT_EQ(anim.time(), 0);
  e.SetTimeScale(1);
  Frames(5);
  EXPECT_NEAR(anim.time(), 0.5f, 1e-5f);
}

// Builds one burst in the given engine and returns its particles after about the given time. With
// 0 seconds no frame runs, which shows the burst just as it starts.
std::vector<engine::ParticleBurst::Particle> BurstAt(engine::Engine& e, int seed, float seconds) {
  engine::GameObject& go = e.CreateObject("Fusion");
  go.transform().SetPosition({1, 2, 0});
  auto& burst = go.AddComponent<engine::ParticleBurst>();
  burst.seed = seed;
  burst.count = 16;
  burst.speed = 4;
  burst.lifetime = 1;
  // The small margin absorbs the rounding from adding 0.1 repeatedly, so 0.5 s gives five frames
  // and not six. For 1.05 s it runs eleven.
  for (float t = 0; t + 1e-4f < seconds; t += 0.1f) e.Frame(0.1f);
  return burst.Particles();
}

// Looks at three moments of a burst with the same seed, each in an engine of its own: all
// particles at the origin, half way out, and gone.
TEST_F(Components, BurstSpreadsOutFadesAndEnds) {
  auto atStart = BurstAt(e, 1, 0);
  ASSERT_EQ(atStart.size(), 16u);
  for (auto& p : atStart) {
    EXPECT_EQ(p.position, (Vector3{1, 2, 0}));
    EXPECT_FLOAT_EQ(p.alpha, 1);
  }
  engine::Engine other;
  auto half = BurstAt(other, 1, 0.5f);
  ASSERT_EQ(half.size(), 16u);
  Vector3 centroid;
  for (auto& p : half) {
    float d = math::Distance(p.position, {1, 2, 0});
    // Half way, 0.5 * (2 - 0.5) / 2 = 0.375, so the fastest particle is at 1.5 and the slowest, at
    // 0.6 of the speed, is at 0.9.
    EXPECT_GT(d, 0.6f * 4 * 0.375f - 1e-4f);  // slowest particle, distance t (2 - t) / 2 * lifetime * speed
    EXPECT_LT(d, 4 * 0.375f + 1e-4f);
    EXPECT_NEAR(p.alpha, 0.5f, 1e-4f);
    centroid += p.position / 16;
  }
  // If the particles left in one direction, their mean would lie at least 0.9 away.
  EXPECT_LT(math::Distance(centroid, {1, 2, 0}), 0.5f);  // spread all round, not to one side
  engine::Engine third;
  // Eleven frames of 0.1 s go past the lifetime of 1, after which no particles are returned.
  EXPECT_TRUE(BurstAt(third, 1, 1.05f).empty());
}

// The random spread depends on the seed and not on the object or its position, so equal seeds give
// equal patterns shifted by the distance between the objects.
TEST_F(Components, BurstsRepeatBySeedAndRestartOnActivation) {
  auto burst = [&](const char* name, Vector3 at, int seed) -> engine::ParticleBurst& {
    engine::GameObject& go = e.CreateObject(name);
    go.transform().SetPosition(at);
    auto& b = go.AddComponent<engine::ParticleBurst>();
    b.seed = seed;
    return b;
  };
  auto& first = burst("A", {0, 0, 0}, 7);
  auto& again = burst("B", {10, 0, 0}, 7);
  auto& other = burst("C", {0, 0, 0}, 8);
  Frames(3);
  auto a = first.Particles(), b = again.Particles(), c = other.Particles();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    Vector3 d = b[i].position - a[i].position - Vector3{10, 0, 0};
    EXPECT_LT(d.Magnitude(), 1e-4f) << i;
  }
  EXPECT_GT(math::Distance(a[0].position, c[0].position), 1e-3f);

  Frames(10);
  EXPECT_FALSE(first.alive());
  // Moved while inactive: activating again must start a new burst at the current position instead
  // of continuing the finished one.
  first.gameObject().SetActive(false);
  first.transform().SetPosition({5, 5, 5});
  first.gameObject().SetActive(true);
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(first.Particles()[0].position, (Vector3{5, 5, 5}));
}

// Each reason for silence is logged once and not on every call, so that a game playing sounds
// constantly does not flood the log.
TEST_F(Components, SourceWithoutAnOutputOrClipStaysSilentAndSaysWhy) {
  engine::audio::RegisterClip("test/beep", std::vector<float>(441, 0.5f));
  engine::GameObject& go = e.CreateObject("Sound");
  auto& source = go.AddComponent<engine::AudioSource>();
  source.Play();
  EXPECT_EQ(log.Count("no clip to play"), 1);
  auto& clip = go.AddComponent<engine::AudioClip>();
  clip.sound = "test/beep";
  source.clip = &clip;
  // Two calls with a valid clip, but one line about the missing output.
  source.Play();
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(log.Count("the engine has no audio output"), 1);
  clip.sound = "test/missing";
  // A clip whose sound is unknown has length 0; asking twice must still give one line.
  EXPECT_EQ(clip.length(), 0);
  EXPECT_EQ(clip.length(), 0);
  EXPECT_EQ(log.Count("no sound named 'test/missing'"), 1);
}

// Loads one object for each kind of component and finds the components by type, which works
// because the scene has one of each type checked.
TEST_F(Components, ScenesSetRenderAndAudioFields) {
  ASSERT_TRUE(e.LoadSceneNow("fields", R"({"objects": [
    {"name": "Ball", "components": [{"type": "MeshRenderer", "shape": 1, "color": [1, 0, 0, 1]}]},
    {"name": "Line", "components": [{"type": "LineRenderer", "startWidth": 0.2, "endWidth": 0.3,
        "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0], "useWorldSpace": false, "positions": [[0, 0, 0], [1, 2, 3]]}]},
    {"name": "Pop", "components": [{"type": "Animation", "playAutomatically": false,
        "clip": {"name": "Pop", "length": 2, "loop": true, "scaleKeys": [{"time": 1, "value": [2, 2, 2]}]}}]},
    {"name": "Clips", "children": [{"name": "_shoot", "components": [{"type": "AudioClip", "sound": "_shoot"}]}]},
    {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "@Clips/_shoot", "loop": true,
        "playOnAwake": false, "volume": 0.25}, {"type": "AudioListener"}]}]})",
                             "fields.json"));
  auto* mesh = e.FindObjectOfType<engine::MeshRenderer>();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->shape, engine::MeshShape::Sphere);
  auto* line = e.FindObjectOfType<engine::LineRenderer>();
  EXPECT_FLOAT_EQ(line->endWidth, 0.3f);
  EXPECT_FALSE(line->useWorldSpace);
  EXPECT_EQ(line->GetPosition(1), (Vector3{1, 2, 3}));
  auto* anim = e.FindObjectOfType<engine::Animation>();
  EXPECT_FALSE(anim->playAutomatically);
  EXPECT_TRUE(anim->clip.loop);
  ASSERT_EQ(anim->clip.scaleKeys.size(), 1u);
  EXPECT_EQ(anim->clip.scaleKeys[0].value, (Vector3{2, 2, 2}));
  auto* source = e.FindObjectOfType<engine::AudioSource>();
  // "@Clips/_shoot" is a path through parent and child to the object that holds the clip, and it
  // must have become a reference to that AudioClip.
  ASSERT_NE(source->clip.get(), nullptr);
  EXPECT_EQ(source->clip->sound, "_shoot");
  EXPECT_TRUE(source->loop);
  EXPECT_FALSE(source->playOnAwake);
  EXPECT_FLOAT_EQ(source->volume(), 0.25f);
  EXPECT_NE(e.FindObjectOfType<engine::AudioListener>(), nullptr);
}

}  // namespace
