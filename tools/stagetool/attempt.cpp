#include "attempt.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/stage_start.h"
#include "platform/camera.h"
#include "shell/UIMain.h"

namespace stagetool {

namespace {

engine::InputEvent ScreenEvent() {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Screen;
  e.width = kScreenWidth;
  e.height = kScreenHeight;
  return e;
}

engine::InputEvent TouchEvent(engine::TouchPhase phase, engine::Vector2 at) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Touch;
  // Whole pixels, as a recorded replay holds them, so a written solution plays the same.
  e.touch = {0, {std::round(at.x), std::round(at.y)}, phase};
  return e;
}

// A game on its way into `stage`, with `events` queued as its input.
std::unique_ptr<app::HeadlessGame> StartGame(int stage, const std::string& assetDir,
                                             std::vector<app::ReplayEvent> events) {
  auto game = std::make_unique<app::HeadlessGame>(assetDir);
  game->engine().SetWatched(false);
  game->engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(events)));
  stage_start::StartStageOnceTitleIsUp(game->engine(), stage);
  game->LoadScene("main");
  return game;
}

// Runs frames from frame `frame` on (the frames before it have run) until the play screen
// has an outcome or `maxFrames` frames have run.
AttemptResult RunToOutcome(app::HeadlessGame& game, int frame, int maxFrames) {
  AttemptResult result;
  for (result.frames = frame; result.frames < maxFrames; ++result.frames) {
    UIMain* ui = UIMain::Instance();
    if (ui && ui->mPlay && ui->mPlay->outcome() != PlayUI::Outcome::None) {
      result.outcome = ui->mPlay->outcome();
      break;
    }
    game.Step();
  }
  result.savedClearStage = game.store().GetInt("clearStage", 0);
  return result;
}

}  // namespace

std::optional<BallScreens> FindBalls(int stage, const std::string& assetDir, std::string& error, FullDrags* fullDrags) {
  std::vector<app::ReplayEvent> screen = {{1, ScreenEvent()}};
  auto game = StartGame(stage, assetDir, std::move(screen));
  game->Step(kFirstLaunchFrame - 2);
  engine::Scene* scene = game->engine().GetScene(stages::SceneName(stage));
  engine::Camera* camera = engine::Camera::FindByObjectName("Main Camera");
  if (!scene || !camera) {
    error = "the stage did not start";
    return std::nullopt;
  }
  std::vector<PlayerFire*> balls;
  for (PlayerFire* ball : game->engine().FindObjectsOfType<PlayerFire>())
    if (ball->gameObject().scene() == scene) balls.push_back(ball);
  if (balls.size() != 2) {
    error = "the stage has " + std::to_string(balls.size()) + " balls, not two";
    return std::nullopt;
  }
  BallScreens out;
  for (std::size_t i = 0; i < 2; ++i) {
    out[i] = camera->WorldToScreenPoint(balls[i]->transform().position()).XY();
    // Strength is drag x 5 x strengthRate, up to maxPow.
    if (fullDrags) (*fullDrags)[i] = balls[i]->maxPow / (5 * std::max(balls[i]->strengthRate, 1e-6f));
  }
  return out;
}

std::vector<Launch> PlanOf(const std::vector<app::ReplayEvent>& events, const BallScreens& balls) {
  std::vector<Launch> plan;
  std::optional<engine::Vector2> grab;
  for (const app::ReplayEvent& e : events) {
    if (e.event.kind != engine::InputEvent::Kind::Touch) continue;
    const engine::Touch& t = e.event.touch;
    if (t.phase == engine::TouchPhase::Began) {
      grab = t.position;
      int ball = (t.position - balls[0]).Magnitude() <= (t.position - balls[1]).Magnitude() ? 0 : 1;
      plan.push_back({ball, 0, 0, static_cast<int>(e.frame)});
    } else if (t.phase == engine::TouchPhase::Ended && grab && !plan.empty()) {
      engine::Vector2 flight = *grab - t.position;  // a slingshot: the flight is away from the pull
      float degrees = std::atan2(flight.y, flight.x) * math::kRad2Deg;
      plan.back().angleDegrees = degrees < 0 ? degrees + 360 : degrees;
      plan.back().dragPixels = flight.Magnitude();
      grab.reset();
    }
  }
  return plan;
}

std::vector<app::ReplayEvent> DragsFor(const std::vector<Launch>& plan, const BallScreens& balls) {
  std::vector<app::ReplayEvent> events = {{1, ScreenEvent()}};
  for (const Launch& launch : plan) {
    engine::Vector2 start = balls[static_cast<std::size_t>(launch.ball)];
    float radians = launch.angleDegrees * math::kDeg2Rad;
    // Slingshot: the finger goes the other way from the flight.
    engine::Vector2 pull{-std::cos(radians) * launch.dragPixels, -std::sin(radians) * launch.dragPixels};
    auto f = static_cast<std::uint64_t>(launch.frame);
    events.push_back({f, TouchEvent(engine::TouchPhase::Began, start)});
    events.push_back({f + 6, TouchEvent(engine::TouchPhase::Moved, start + pull * 0.5f)});
    events.push_back({f + 12, TouchEvent(engine::TouchPhase::Moved, start + pull)});
    events.push_back({f + kDragFrames, TouchEvent(engine::TouchPhase::Ended, start + pull)});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const app::ReplayEvent& a, const app::ReplayEvent& b) { return a.frame < b.frame; });
  return events;
}

int FrameBudget(const std::vector<app::ReplayEvent>& events) {
  int last = events.empty() ? 0 : static_cast<int>(events.back().frame);
  return last + kFramesAfterLastLaunch;
}

AttemptResult PlayAttempt(int stage, const std::string& assetDir, std::vector<app::ReplayEvent> events, int maxFrames) {
  auto game = StartGame(stage, assetDir, std::move(events));
  return RunToOutcome(*game, 1, maxFrames);
}

RecordedFlight RecordFlight(int stage, const std::string& assetDir, std::vector<app::ReplayEvent> events,
                            int maxFrames) {
  std::uint64_t firstRelease = std::numeric_limits<std::uint64_t>::max();
  for (const app::ReplayEvent& e : events)
    if (e.event.kind == engine::InputEvent::Kind::Touch && e.event.touch.phase == engine::TouchPhase::Ended)
      firstRelease = std::min(firstRelease, e.frame);
  auto game = StartGame(stage, assetDir, std::move(events));
  RecordedFlight out;
  out.flight.frameSeconds = kFlightSampleFrames * app::HeadlessGame::kFrameStep;
  std::vector<engine::Ref<engine::GameObject>> balls;
  std::array<bool, 2> gone = {false, false};
  for (int frame = 1; frame < maxFrames; ++frame) {
    UIMain* ui = UIMain::Instance();
    if (ui && ui->mPlay && ui->mPlay->outcome() != PlayUI::Outcome::None) {
      out.outcome = ui->mPlay->outcome();
      break;
    }
    if (balls.empty()) {
      if (engine::Scene* scene = game->engine().GetScene(stages::SceneName(stage)))
        for (PlayerFire* ball : game->engine().FindObjectsOfType<PlayerFire>())
          if (ball->gameObject().scene() == scene) balls.emplace_back(&ball->gameObject());
      if (balls.size() != 2) balls.clear();
    }
    if (balls.size() == 2 && static_cast<std::uint64_t>(frame) >= firstRelease &&
        (frame - static_cast<int>(firstRelease)) % kFlightSampleFrames == 0) {
      for (std::size_t b = 0; b < 2; ++b) {
        // A ball once gone stays gone, even if its object lingers to the end of the frame.
        gone[b] = gone[b] || !balls[b] || balls[b]->DestroyRequested();
        if (!gone[b]) out.flight.paths[b].push_back(balls[b]->transform().position());
      }
    }
    game->Step();
  }
  return out;
}

WaitingStage::WaitingStage(int stage, const std::string& assetDir)
    : game_(StartGame(stage, assetDir, {{1, ScreenEvent()}})) {
  game_->Step(kFirstLaunchFrame - 2);
}

WaitingStage::~WaitingStage() = default;

std::optional<PlayUI::Outcome> WaitingStage::PlayForked(const std::vector<app::ReplayEvent>& events, int maxFrames) {
  // The outcome comes back as the child's exit status.
  pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    std::vector<app::ReplayEvent> rest;
    for (const app::ReplayEvent& e : events)
      if (e.frame >= static_cast<std::uint64_t>(kFirstLaunchFrame)) rest.push_back(e);
    game_->engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(rest)));
    AttemptResult r = RunToOutcome(*game_, kFirstLaunchFrame - 1, maxFrames);
    _exit(static_cast<int>(r.outcome));
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  return static_cast<PlayUI::Outcome>(WEXITSTATUS(status));
}

}  // namespace stagetool
