/*
 * Plays one stage in a new headless game with recorded input. The replay system and the stage
 * start are both set up before the main scene loads, then frames run until the play UI reports an
 * outcome or the frame limit ends the loop.
 */
#include "gameplay/replay_run.h"

#include "gameplay/StageStart.h"
#include "gameplay/stage_fixture.h"
#include "shell/UIMain.h"
#include "support/headless_game.h"

namespace test {

ReplayOutcome PlayReplay(int stage, std::vector<app::ReplayEvent> events, int maxFrames) {
  HeadlessGame game;
  PreparePlay(game.engine());
  game.engine().AddSystem(std::make_shared<app::ReplaySystem>(std::move(events)));
  stage_start::StartStageOnceTitleIsUp(game.engine(), stage);
  game.LoadScene("main");
  ReplayOutcome result;
  for (result.frames = 1; result.frames < maxFrames; ++result.frames) {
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

}  // namespace test
