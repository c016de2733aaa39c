#include "attempt.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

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

std::optional<BallScreens> FindBalls(int stage, const std::string& assetDir, std::string& error) {
  std::vector<app::ReplayEvent> screen = {{1, ScreenEvent()}};
  auto game = StartGame(stage, assetDir, std::move(screen));
  // LoadScene ran one frame, so kFirstLaunchFrame - 1 have now run and the balls are still
  // waiting.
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
  // The order found here is the numbering that Launch::ball uses as an index in DragsFor.
  for (std::size_t i = 0; i < 2; ++i) out[i] = camera->WorldToScreenPoint(balls[i]->transform().position()).XY();
  return out;
}

std::vector<app::ReplayEvent> DragsFor(const std::vector<Launch>& plan, const BallScreens& balls) {
  std::vector<app::ReplayEvent> events = {{1, ScreenEvent()}};
  for (const Launch& launch : plan) {
    engine::Vector2 start = balls[static_cast<std::size_t>(launch.ball)];
    // With 90 degrees and 100 pixels the pull is (0, -100): a ball at (500, 300) is let go at
    // (500, 200) and flies up.
    float radians = launch.angleDegrees * math::kDeg2Rad;
    // Slingshot: the finger goes the other way from the flight.
    engine::Vector2 pull{-std::cos(radians) * launch.dragPixels, -std::sin(radians) * launch.dragPixels};
    auto f = static_cast<std::uint64_t>(launch.frame);
    events.push_back({f, TouchEvent(engine::TouchPhase::Began, start)});
    events.push_back({f + 6, TouchEvent(engine::TouchPhase::Moved, start + pull * 0.5f)});
    events.push_back({f + 12, TouchEvent(engine::TouchPhase::Moved, start + pull)});
    // kDragFrames must not be below 12, or the sort would put the release before the full pull.
    events.push_back({f + kDragFrames, TouchEvent(engine::TouchPhase::Ended, start + pull)});
  }
  // A plan may list a later launch first or overlap two drags. Stable, so events of the same frame
  // keep their order.
  std::stable_sort(events.begin(), events.end(),
                   [](const app::ReplayEvent& a, const app::ReplayEvent& b) { return a.frame < b.frame; });
  return events;
}

int FrameBudget(const std::vector<app::ReplayEvent>& events) {
  // Relies on the events being sorted by frame, as DragsFor leaves them.
  int last = events.empty() ? 0 : static_cast<int>(events.back().frame);
  return last + kFramesAfterLastLaunch;
}

AttemptResult PlayAttempt(int stage, const std::string& assetDir, std::vector<app::ReplayEvent> events, int maxFrames) {
  auto game = StartGame(stage, assetDir, std::move(events));
  return RunToOutcome(*game, 1, maxFrames);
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
    // Earlier frames have already run in the waiting game, including the screen event of frame 1.
    // A launch before kFirstLaunchFrame would lose its first touches here.
    for (const app::ReplayEvent& e : events)
      if (e.frame >= static_cast<std::uint64_t>(kFirstLaunchFrame)) rest.push_back(e);
    game_->engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(rest)));
    AttemptResult r = RunToOutcome(*game_, kFirstLaunchFrame - 1, maxFrames);
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or print twice. The status keeps 8 bits, so outcome values must stay within 0
    // to 255.
    _exit(static_cast<int>(r.outcome));
  }
  int status = 0;
  // A child ended by a signal has no outcome and gives nullopt, as a failed fork does.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::nullopt;
  return static_cast<PlayUI::Outcome>(WEXITSTATUS(status));
}

}  // namespace stagetool
