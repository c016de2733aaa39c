#include "line_check.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/TrajectorySimulation.h"
#include "gameplay/play_area.h"
#include "gameplay/stage_start.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"

namespace stagetool {

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// Frames the stage gets to come up before the first shot, and a flight at most.
constexpr int kSettleFrames = 8;
constexpr int kMaxFlightFrames = 1500;
// A ball that moves less than this in each of that many frames has come to rest.
constexpr float kStill = 0.001f;
constexpr int kStillFrames = 5;
// The flight is followed this far past the line's length, so a ball that goes on where the
// line ends still has flight around the line's end.
constexpr float kFlightBeyondLine = 1.0f;

float DistanceToSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float length2 = math::Dot(ab, ab);
  float t = length2 > 0 ? math::Dot(p - a, ab) / length2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return math::Distance(p, a + ab * t);
}

float DistanceToPath(Vector3 p, const std::vector<Vector3>& path) {
  if (path.size() == 1) return math::Distance(p, path[0]);
  float best = INFINITY;
  for (std::size_t i = 1; i < path.size(); ++i) best = std::min(best, DistanceToSegment(p, path[i - 1], path[i]));
  return best;
}

bool Inside(Vector3 p) { return p.Magnitude() <= play_area::kRadius; }

struct FlightResult {
  float gap = -1;  // below 0: the shot could not be taken
  Vector3 where;
  Vector3 parts;
};

std::vector<PlayerFire*> BallsOf(const engine::Scene* scene) {
  std::vector<PlayerFire*> balls;
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>())
    if (ball->gameObject().scene() == scene) balls.push_back(ball);
  return balls;
}

// Where the death effect of a ball that died went: its last place.
std::optional<Vector3> DeathPlace(engine::Scene& scene, Vector3 near) {
  InGameManager* manager = InGameManager::Instance();
  if (!manager || !manager->g_eff_destroy) return std::nullopt;
  const std::string& name = manager->g_eff_destroy->name();
  std::optional<Vector3> best;
  std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& go) {
    if (&go != manager->g_eff_destroy.get() && go.activeInHierarchy() && go.name() == name) {
      Vector3 at = go.transform().position();
      if (!best || math::Distance(at, near) < math::Distance(*best, near)) best = at;
    }
    for (engine::Transform* child : go.transform().children()) visit(child->gameObject());
  };
  for (engine::GameObject* root : scene.roots()) visit(*root);
  return best;
}

// Aims ball `k` of the waiting stage by touches, reads its line, releases it and follows
// its flight. Runs in a forked copy of the game: the stage is changed for good.
FlightResult FlyShot(app::HeadlessGame& game, engine::Scene& scene, int k, const LineShot& shot) {
  FlightResult out;
  std::vector<PlayerFire*> balls = BallsOf(&scene);
  engine::Camera* camera = engine::Camera::FindByObjectName("Main Camera");
  auto* lines = engine::FindObjectOfType<TrajectorySimulation>();
  if (static_cast<int>(balls.size()) <= k || !camera || !lines) return out;
  PlayerFire& ball = *balls[static_cast<std::size_t>(k)];
  engine::Ref<engine::GameObject> body(&ball.gameObject());
  // The line slot is the ball's place among all balls, as the line behaviour found them.
  std::vector<PlayerFire*> all = engine::FindObjectsOfType<PlayerFire>();
  const auto slot = static_cast<std::size_t>(std::find(all.begin(), all.end(), &ball) - all.begin());
  if (slot >= lines->sightLineArr.size() || !lines->sightLineArr[slot]) return out;
  engine::LineRenderer& line = *lines->sightLineArr[slot];

  auto frame = [&] { game.engine().Frame(game.engine().fixedDeltaTime()); };
  const Vector2 at = camera->WorldToScreenPoint(ball.transform().position()).XY();
  const float strength = shot.strengthShare * ball.maxPow;
  // On the reference-sized screen a pixel of pull is a reference pixel.
  const float pixels = strength / (5 * ball.strengthRate);
  const float radians = shot.degrees * math::kDeg2Rad;
  const Vector2 release = at - Vector2{std::cos(radians), std::sin(radians)} * pixels;
  game.Touch(0, engine::TouchPhase::Began, at);
  frame();
  if (ball.mSTATE() != PlayerFire::_READY) return out;
  game.Touch(0, engine::TouchPhase::Moved, release);
  frame();
  frame();  // the line of the final aim
  const std::vector<Vector3> drawn = line.positions();
  game.Touch(0, engine::TouchPhase::Ended, release);
  frame();
  if (drawn.empty() || ball.mSTATE() != PlayerFire::_FIRE) return out;

  float lineLength = 0;
  for (std::size_t i = 1; i < drawn.size(); ++i) lineLength += math::Distance(drawn[i - 1], drawn[i]);
  std::vector<Vector3> flight = {drawn.front()};
  float flown = 0;
  int still = 0;
  bool fused = false;
  for (int f = 0; f < kMaxFlightFrames && body; ++f) {
    frame();
    UIMain* ui = UIMain::Instance();
    PlayUI::Outcome outcome = ui && ui->mPlay ? ui->mPlay->outcome() : PlayUI::Outcome::None;
    Vector3 here;
    if (body) {
      here = body->transform().position();
    } else if (outcome == PlayUI::Outcome::Failed) {
      std::optional<Vector3> died = DeathPlace(scene, flight.back());
      if (!died) break;
      here = *died;
    } else {
      fused = outcome == PlayUI::Outcome::Cleared;
      break;
    }
    const float step = math::Distance(flight.back(), here);
    still = step < kStill ? still + 1 : 0;
    flown += step;
    flight.push_back(here);
    if (!Inside(here) || still >= kStillFrames || flown > lineLength + kFlightBeyondLine) break;
  }

  // The flight, up to the line's length and inside the play area, along the line.
  float along = 0;
  bool parted = false;
  out.parts = drawn.back();
  for (std::size_t i = 1; i < flight.size(); ++i) {
    along += math::Distance(flight[i - 1], flight[i]);
    if (along > lineLength || !Inside(flight[i])) break;
    float d = DistanceToPath(flight[i], drawn);
    if (d > out.gap) {
      out.gap = d;
      out.where = flight[i];
    }
    if (!parted && d > kLineTolerance) {
      parted = true;
      out.parts = flight[i - 1];
    }
  }
  // And the line's end on the flight, unless the balls fused before (the line does not
  // stop at the other ball) or the line ends out of play.
  if (!fused && Inside(drawn.back())) {
    float d = DistanceToPath(drawn.back(), flight);
    if (d > out.gap) {
      out.gap = d;
      out.where = drawn.back();
    }
  }
  out.gap = std::max(out.gap, 0.0f);
  return out;
}

}  // namespace

std::string KnownGapLine(int stage, const LineGap& gap) {
  char line[96];
  std::snprintf(line, sizeof line, "%d %d %.1f %.2f %.3f", stage, gap.shot.ball, gap.shot.degrees,
                gap.shot.strengthShare, gap.gap);
  return line;
}

std::optional<float> KnownGap(const std::string& text, int stage, const LineShot& shot) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    int s = 0, ball = 0;
    float degrees = 0, share = 0, gap = 0;
    if (line.empty() || line[0] == '#') continue;
    if (std::sscanf(line.c_str(), "%d %d %f %f %f", &s, &ball, &degrees, &share, &gap) != 5) continue;
    if (s == stage && ball == shot.ball && std::fabs(degrees - shot.degrees) < 0.05f &&
        std::fabs(share - shot.strengthShare) < 0.005f)
      return gap;
  }
  return std::nullopt;
}

std::vector<LineShot> LineGrid(int angles, const std::vector<float>& shares) {
  std::vector<LineShot> grid;
  for (int a = 0; a < angles; ++a)
    for (float share : shares) grid.push_back({0, 360.0f * static_cast<float>(a) / static_cast<float>(angles), share});
  return grid;
}

LineCheck CheckLines(int stage, const std::string& assetDir, const std::vector<LineShot>& grid) {
  LineCheck check;
  check.stage = stage;
  auto game = std::make_unique<app::HeadlessGame>(assetDir);
  game->engine().SetWatched(false);
  game->SetScreen(kWidth, kHeight);
  stage_start::StartStageOnceTitleIsUp(game->engine(), stage);
  game->LoadScene("main");
  game->Step(kSettleFrames);
  engine::Scene* scene = game->engine().GetScene(stages::SceneName(stage));
  if (!scene || BallsOf(scene).size() != 2) {
    check.error = "the stage did not start with two balls";
    return check;
  }
  for (int k = 0; k < 2; ++k) {
    for (LineShot shot : grid) {
      shot.ball = k;
      int fds[2];
      if (pipe(fds) != 0) {
        check.error = "no pipe";
        return check;
      }
      pid_t pid = fork();
      if (pid == 0) {
        close(fds[0]);
        FlightResult r = FlyShot(*game, *scene, k, shot);
        ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
      }
      close(fds[1]);
      FlightResult r;
      bool got = pid > 0 && read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
      close(fds[0]);
      if (pid > 0) waitpid(pid, nullptr, 0);
      if (!got || r.gap < 0) continue;  // not taken: the ball could not be grabbed or the pull cancels
      ++check.shots;
      check.worst = std::max(check.worst, r.gap);
      if (r.gap > kLineTolerance) check.gaps.push_back({shot, r.gap, r.where, r.parts});
    }
  }
  return check;
}

}  // namespace stagetool
