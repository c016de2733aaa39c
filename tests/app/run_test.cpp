// The game binary as scripts and bug reports run it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include <stb/stb_image.h>

#include "platform/sqlite/sqlite_store.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode;
  std::string output;
};

// Runs the game with arguments (no shell quoting needed: they are plain words here).
RunResult RunGame(const std::string& args) {
  std::string cmd = std::string(TWINORBS_BINARY_DIR) + "/src/app/twinorbs --headless " + args + " 2>&1";
  RunResult r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class GameBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("twinorbs-run-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(GameBinary, RunsHeadlessAndDumpsTheStateWithTheStore) {
  {
    test::LogCapture quiet;
    auto store = engine::SqliteStore::Open(P("prefs.db"));
    store->SetInt("clearStage", 7);
    store->SetString("b_Sound_BGM", "False");
    store->Flush();
  }
  RunResult r = RunGame("--frames 60 --store " + P("prefs.db") + " --dump " + P("out.json"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(P("out.json"));
  auto dump = nlohmann::json::parse(in);
  EXPECT_EQ(dump["frame"], 60);
  EXPECT_EQ(dump["scenes"][0]["name"], "main");
  EXPECT_EQ(dump["store"]["clearStage"], 7);
  EXPECT_EQ(dump["store"]["b_Sound_BGM"], "False");
}

TEST_F(GameBinary, ABadReplayLineStopsTheRunWithExitCodeTwo) {
  std::ofstream(P("bad.replay")) << "1 touch 0 began 10 10\n2 touch zero moved 1 1\n";
  RunResult r = RunGame("--frames 5 --store " + P("prefs.db") + " --replay " + P("bad.replay"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST_F(GameBinary, RecordsInputItIsFedInReplayForm) {
  std::ofstream(P("in.replay")) << "2 touch 0 began 10 20\n3 touch 0 moved 15 25\n4 touch 0 ended 15 25\n";
  RunResult r = RunGame("--frames 6 --store " + P("prefs.db") + " --replay " + P("in.replay") + " --record " + P("out.replay"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(P("out.replay"));
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_NE(s.str().find("2 touch 0 began 10 20\n3 touch 0 moved 15 25\n4 touch 0 ended 15 25\n"), std::string::npos)
      << s.str();
}

TEST_F(GameBinary, TheTitleScreenIsDrawnOffscreen) {
  // Kept in the build folder, so a person can look at what the title shows.
  const std::string shot = std::string(TWINORBS_BINARY_DIR) + "/title.png";
  RunResult r = RunGame("--frames 40 --store " + P("prefs.db") + " --screenshot " + shot);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  // Rows of the picture run from the top; the layout is in pixels from the bottom.
  auto at = [&](int x, int yFromBottom) {
    const unsigned char* p = px + (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto play = at(960 - 150, 380);      // the orange start button, left of its label
  auto stages = at(750 - 120, 200);    // the teal stage-select button
  EXPECT_GT(play[0], 200);
  EXPECT_LT(play[2], 120) << "orange";
  EXPECT_LT(stages[0], 100);
  EXPECT_GT(stages[2], 140) << "teal";
  stbi_image_free(px);
}

TEST_F(GameBinary, UnknownOptionsAreRefused) {
  RunResult r = RunGame("--frobnicate");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("frobnicate"), std::string::npos);
}

// Whether the object at `path` ("Canvas/Play/Btn_Menu") of a dumped scene is active in the
// hierarchy; nullopt when the dump has no such object.
std::optional<bool> ActiveIn(const nlohmann::json& scene, const std::string& path) {
  const nlohmann::json* level = &scene["objects"];
  bool active = true;
  std::stringstream parts(path);
  std::string name;
  const nlohmann::json* found = nullptr;
  while (std::getline(parts, name, '/')) {
    found = nullptr;
    for (const auto& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) return std::nullopt;
    active = active && found->value("active", true);
    if (!found->contains("children")) break;
    level = &(*found)["children"];
  }
  return active;
}

TEST_F(GameBinary, TheRecordedPlayLoopEndsOnOneStageInThePlayingLayout) {
  // Fail, retry, clear, taps under the clear message, six fails with an interstitial, the
  // back key while the video offer rises, watch, clear: with every ad network filling.
  RunResult r = RunGame("--play 1 --ads always --no-java --frames 2690 --store " + P("prefs.db") + " --replay " +
                        std::string(TWINORBS_ASSET_DIR) + "/solutions/play-loop.replay --dump " + P("out.json"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(P("out.json"));
  auto dump = nlohmann::json::parse(in);
  std::vector<std::string> stages;
  const nlohmann::json* main = nullptr;
  for (const auto& scene : dump["scenes"]) {
    const std::string name = scene["name"];
    if (name.rfind("1-", 0) == 0) stages.push_back(name);
    if (name == "main") main = &scene;
  }
  EXPECT_EQ(stages, std::vector<std::string>{"1-3"}) << "both clears advanced, and one stage is loaded";
  EXPECT_EQ(dump["store"]["clearStage"], 3);
  ASSERT_NE(main, nullptr);
  for (const char* shown : {"Canvas/Play", "Canvas/Play/Text_Stage", "Canvas/Play/Btn_Restart", "Canvas/Play/Btn_Menu"})
    EXPECT_EQ(ActiveIn(*main, shown), true) << shown;
  for (const char* hidden : {"Canvas/Play/Message", "Canvas/Play/Btn_RestartFail", "Canvas/Play/Btn_MenuFail",
                             "Canvas/Video", "Canvas/Intro"})
    EXPECT_EQ(ActiveIn(*main, hidden), false) << hidden;
  EXPECT_EQ(r.output.find("sightLineArr"), std::string::npos) << r.output;
}

}  // namespace
