// Pieces that move into a ball: the ball hears the touch once, in the step it happens, and
// the piece's kind decides what follows, whether the ball waits or flies.
#include <cmath>
#include <numbers>

#include "gameplay/stage_fixture.h"
#include "platform/headless/headless_audio.h"

namespace test {
namespace {

// Notes the frame of every solid contact its object hears.
class TouchLog : public engine::Behaviour {
 public:
  std::vector<std::uint64_t> frames;
  void OnCollisionEnter(const engine::Collision&) override { frames.push_back(engine::Current().frameCount()); }
};

enum class Reaction {
  Stuck,      // frozen, a child of the piece, riding with it
  Rebounded,  // flies off mirrored about the piece's face
  Passed,     // ends on the far side of the piece
  Blocked,    // stays on its own side and leaves with the piece's push
};

struct Response {
  Reaction reaction;
  const char* sound;  // nullptr: no rule reacts, nothing sounds
  bool bump;
};

struct KindRow {
  const char* name;
  int kind;
  Landmark::WAY way;
  bool elastic;
  // A waiting ball has no velocity before the contact: no one-way wall opens for it and a
  // rebound gives it back its zero velocity, so the piece pushes it on.
  Response waiting, flying;
};

constexpr KindRow kKinds[] = {
    {"Plain",
     Landmark::_NONE,
     Landmark::_RIGHT,
     false,
     {Reaction::Blocked, "_hit_none", true},
     {Reaction::Blocked, "_hit_none", true}},
    {"PlainElastic",
     Landmark::_NONE,
     Landmark::_RIGHT,
     true,
     {Reaction::Blocked, "_hit_none", true},
     {Reaction::Rebounded, "_hit_none", true}},
    {"OneWayOpenToTheBall",
     Landmark::_ONEWAY,
     Landmark::_LEFT,
     false,
     {Reaction::Blocked, "_hit_oneWay", true},
     {Reaction::Passed, "_pass_oneWay", false}},
    {"OneWayClosed",
     Landmark::_ONEWAY,
     Landmark::_RIGHT,
     false,
     {Reaction::Blocked, "_hit_oneWay", true},
     {Reaction::Blocked, "_hit_oneWay", true}},
    {"Bouncer",
     Landmark::_BOUNCE,
     Landmark::_RIGHT,
     false,
     {Reaction::Blocked, "_hit_bounce", false},
     {Reaction::Rebounded, "_hit_bounce", false}},
    {"Sticky",
     Landmark::_STICK,
     Landmark::_RIGHT,
     false,
     {Reaction::Stuck, "_hit_stick", false},
     {Reaction::Stuck, "_hit_stick", false}},
    {"UndefinedKind",
     9,
     Landmark::_RIGHT,
     false,
     {Reaction::Blocked, nullptr, false},
     {Reaction::Blocked, nullptr, false}},
};

// The piece swings along x over `stroke` in 4 seconds, so its top speed, at mid-stroke
// where it meets the ball, is π × stroke / 4: 6.28, 9.42 and 15.7 u/s.
struct SpeedRow {
  const char* name;
  float stroke;
  float ballSpeed;  // of a flying ball, head-on
};
constexpr SpeedRow kSpeeds[] = {{"At6", 8, 10}, {"At9", 12, 10}, {"At16", 20, 40}};
constexpr float kPeriod = 4;

struct MovingCase {
  std::string label;
  KindRow kind;
  bool flying;
  SpeedRow speed;
  const Response& expected() const { return flying ? kind.flying : kind.waiting; }
};

std::vector<MovingCase> AllCases() {
  std::vector<MovingCase> out;
  for (const KindRow& k : kKinds)
    for (bool flying : {false, true})
      for (const SpeedRow& s : kSpeeds)
        out.push_back({std::string(k.name) + (flying ? "IntoAFlyingBall" : "IntoAWaitingBall") + s.name, k, flying, s});
  return out;
}

// Timings within one physics step of the approach, so that the touch falls at every point
// of a step: one lane each, side by side along z.
constexpr int kLanes = 20;
constexpr float kLaneSpacing = 4;
constexpr float kTouching = 1e-4f;
constexpr float kHalfWidth = 0.5f;
constexpr float kBallRadius = 0.43f;

std::string Lane(const char* what, int lane) { return std::string(what) + " " + std::to_string(lane); }

class MovingPiece : public StageTest, public ::testing::WithParamInterface<MovingCase> {
 protected:
  // Lane k's piece starts k twentieths of one step's approach early.
  void PlayLanes() {
    const MovingCase& c = GetParam();
    const float dt = game.engine().fixedDeltaTime();
    const float pieceSpeed = std::numbers::pi_v<float> * c.speed.stroke / kPeriod;
    const float approach = (pieceSpeed + (c.flying ? c.speed.ballSpeed : 0)) * dt;
    StageBuilder s;
    for (int k = 0; k < kLanes; ++k) {
      const float z = kLaneSpacing * static_cast<float>(k);
      // The flying ball would reach x = 0 after 0.3 s; the piece's face reaches it at
      // mid-stroke, 0.25 s after the phase it starts at.
      s.Ball(Lane("Ball", k), {c.flying ? c.speed.ballSpeed * 0.3f : 0, 0, z})["iselasticity"] = c.kind.elastic;
      s.Piece(Lane("Slider", k), static_cast<Landmark::TYPE>(c.kind.kind),
              {-c.speed.stroke / 2 - kHalfWidth - kBallRadius, 0, z}, {2 * kHalfWidth, 3, 1})["mWAY"] =
          static_cast<int>(c.kind.way);
      const float early = approach * static_cast<float>(k) / kLanes / pieceSpeed;  // seconds
      s.ObjectOf(Lane("Slider", k))["components"].push_back({{"type", "PingPongMover"},
                                                             {"offset", {c.speed.stroke, 0, 0}},
                                                             {"period", kPeriod},
                                                             {"phase", 0.25f - (0.25f + early) / kPeriod}});
    }
    Play(s);
    for (int k = 0; k < kLanes; ++k) {
      if (c.flying) Launch(*Ball(Lane("Ball", k)), {-c.speed.ballSpeed, 0, 0});
      LaneState& lane = lanes_.emplace_back();
      lane.ball = Ball(Lane("Ball", k));
      lane.piece = Object("Pieces/" + Lane("Slider", k));
      lane.log = &lane.ball->gameObject().AddComponent<TouchLog>();
    }
  }

  struct LaneState {
    PlayerFire* ball = nullptr;
    engine::GameObject* piece = nullptr;
    TouchLog* log = nullptr;
    std::uint64_t touched = 0;  // the frame after which the two first touched
    Vector3 velocityAfter;      // right after the contact
    Vector3 offsetOnPiece;
    // How far the ball's surface is from the piece; below 0 they overlap.
    float Gap() const {
      Vector3 centre = ball->transform().position();
      auto* box = piece->GetComponent<engine::Collider>();
      return math::Distance(centre, box->ClosestPoint(centre)) - ball->radius();
    }
  };
  std::vector<LaneState> lanes_;

  // Voices of `clip` started after voice `since`.
  int StartedSince(engine::audio::Output::Voice since, const char* clip) const {
    int n = 0;
    for (auto& [voice, state] : game.audio().voices())
      if (voice > since && state.clip && state.clip->name == clip) ++n;
    return n;
  }
  engine::audio::Output::Voice LastVoice() const {
    return game.audio().voices().empty() ? 0 : game.audio().voices().rbegin()->first;
  }
};

TEST_P(MovingPiece, TheBallHearsTheFirstTouchOnceAndReactsByTheKind) {
  const MovingCase& c = GetParam();
  const Response& expected = c.expected();
  PlayLanes();
  int touched = 0, settled = 0;
  for (int step = 0; step < 60 && settled < 25; ++step) {
    const auto before = LastVoice();
    Steps();
    const std::uint64_t frame = game.engine().frameCount();
    int heardNow = 0;
    for (LaneState& lane : lanes_) {
      if (!lane.touched && lane.Gap() <= kTouching) {
        lane.touched = frame;
        ++touched;
      }
      if (!lane.log->frames.empty() && lane.log->frames.front() == frame) {
        ++heardNow;
        lane.velocityAfter = Velocity(*lane.ball);
        lane.offsetOnPiece = lane.ball->transform().position() - lane.piece->transform().position();
      }
    }
    // Each contact of this step sounds once, and only with its kind's sound.
    for (const char* clip : {"_hit_none", "_hit_oneWay", "_pass_oneWay", "_hit_bounce", "_hit_stick"})
      EXPECT_EQ(StartedSince(before, clip), expected.sound && std::string(clip) == expected.sound ? heardNow : 0)
          << clip << " in step " << step;
    if (touched == kLanes) ++settled;
  }
  ASSERT_EQ(touched, kLanes) << "every piece reaches its ball";
  EXPECT_EQ(ActiveCopies("Bump"), expected.bump ? kLanes : 0);

  for (int k = 0; k < kLanes; ++k) {
    SCOPED_TRACE("lane " + std::to_string(k));
    const LaneState& lane = lanes_[static_cast<std::size_t>(k)];
    ASSERT_EQ(lane.log->frames.size(), 1u) << "one contact";
    EXPECT_EQ(lane.log->frames.front(), lane.touched) << "in the step of the touch";
    const PlayerFire& ball = *lane.ball;
    const float ballX = ball.transform().position().x;
    const float pieceX = lane.piece->transform().position().x;
    switch (expected.reaction) {
      case Reaction::Stuck: {
        ASSERT_NE(ball.transform().parent(), nullptr);
        EXPECT_EQ(&ball.transform().parent()->gameObject(), lane.piece);
        EXPECT_EQ(ball.mRigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);
        Vector3 now = ball.transform().position() - lane.piece->transform().position();
        EXPECT_NEAR(now.x, lane.offsetOnPiece.x, 1e-4f) << "rides with the piece";
        EXPECT_NEAR(now.y, lane.offsetOnPiece.y, 1e-4f);
        break;
      }
      case Reaction::Rebounded:
        EXPECT_NEAR(lane.velocityAfter.x, c.speed.ballSpeed, 1e-3f);
        EXPECT_NEAR(lane.velocityAfter.y, 0, 1e-3f);
        [[fallthrough]];
      case Reaction::Blocked:
        EXPECT_GT(ballX, pieceX + kHalfWidth + kBallRadius - kTouching) << "on its own side";
        EXPECT_GT(Velocity(ball).x, 0) << "moving away with the piece or off it";
        break;
      case Reaction::Passed:
        EXPECT_LT(ballX, pieceX - kHalfWidth - kBallRadius) << "through to the far side";
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MovingPiece, ::testing::ValuesIn(AllCases()), ByLabel());

}  // namespace
}  // namespace test
