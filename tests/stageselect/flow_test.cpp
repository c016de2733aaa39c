// The menu flow played from the title by recorded clicks and drags, as a player would:
// STAGES, the stage 1 button, then stages 1 to 3 cleared one after another while the play
// screen advances by itself.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/headless_game.h"
#include "app/replay.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"

namespace {

std::vector<app::ReplayEvent> ReadReplay(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  std::vector<app::ReplayEvent> events;
  std::string error;
  EXPECT_TRUE(app::ParseReplay(text.str(), events, error)) << path << ": " << error;
  return events;
}

TEST(MenuFlow, TheRecordedFlowClearsStagesOneToThreeFromTheTitle) {
  std::vector<app::ReplayEvent> events = ReadReplay(std::string(TWINORBS_ASSET_DIR) + "/solutions/flow.replay");
  ASSERT_FALSE(events.empty());
  app::HeadlessGame game;
  game.engine().AddSystem(std::make_shared<app::ReplaySystem>(events));
  game.LoadScene("main");
  UIMain* main = UIMain::Instance();
  ASSERT_NE(main, nullptr);

  std::vector<int> stagesPlayed;
  const int lastFrame = static_cast<int>(events.back().frame) + 600;
  for (int frame = 1; frame < lastFrame && main->clearStage() < 4; ++frame) {
    game.Step();
    if (main->mSTATE() == UIMain::_PLAY && (stagesPlayed.empty() || stagesPlayed.back() != main->nowStage))
      stagesPlayed.push_back(main->nowStage);
  }
  EXPECT_EQ(main->clearStage(), 4) << "stages 1 to 3 cleared unlock stage 4";
  EXPECT_EQ(game.store().GetInt("clearStage", 0), 4) << "and the progress is saved";
  EXPECT_EQ(stagesPlayed, (std::vector<int>{1, 2, 3, 4})) << "entered through the stage 1 button, then advanced";
}

}  // namespace
