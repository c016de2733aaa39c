// The game binary as scripts and bug reports run it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>

#include <stb/stb_image.h>

#include "app/log_capture.h"
#include "app/replay.h"
#include "platform/sqlite/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int exitCode;
  std::string output;
};

// Runs the game with arguments (no shell quoting needed: they are plain words here). A run
// that hangs is stopped after two minutes and reads as exit code 124.
RunResult RunGame(const std::string& args) {
  std::string cmd =
      "timeout -k 5 120 " + std::string(TWINORBS_BINARY_DIR) + "/src/app/twinorbs --headless " + args + " 2>&1";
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
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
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
    app::LogCapture quiet;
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

// Whatever another program left in the store: the dump is JSON (bytes that are not UTF-8
// escaped) and a huge value makes no huge log line.
TEST_F(GameBinary, AStoreOfAnyBytesDumpsAsJsonAndLogsShortLines) {
  {
    app::LogCapture quiet;
    auto store = engine::SqliteStore::Open(P("prefs.db"));
    store->SetInt("clearStage", 3);
    store->SetString("b_Sound_BGM", std::string(1 << 20, 'x'));
    store->SetString("bad\xff\xfe", "\xc0\x80 and \xed\xa0\x80");
    store->SetString("overlong", "\xe0\x80\x80 and \xf0\x80\x80\x80");
    ASSERT_TRUE(store->Flush());
  }
  RunResult r = RunGame("--frames 5 --store " + P("prefs.db") + " --dump " + P("out.json"));
  ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
  EXPECT_LT(r.output.size(), 20000u);
  std::ifstream in(P("out.json"));
  auto dump = nlohmann::json::parse(in);
  EXPECT_EQ(dump["store"]["clearStage"], 3);
  EXPECT_EQ(dump["store"]["bad\\xff\\xfe"], "\\xc0\\x80 and \\xed\\xa0\\x80");
  EXPECT_EQ(dump["store"]["overlong"], "\\xe0\\x80\\x80 and \\xf0\\x80\\x80\\x80");
}

// A headless run goes far faster than real time; the Vexa SDK's Java side answers on its
// game time, so its reports arrive when a window would see them: with the slow profile,
// each answer 8 s after its request.
TEST_F(GameBinary, AHeadlessRunMeetsTheVexaReportsOnGameTime) {
  struct Case {
    int frames;
    bool initialised, ready;
  };
  for (Case c : {Case{300, false, false}, Case{1500, true, true}}) {
    const std::string frames = std::to_string(c.frames);
    RunResult r = RunGame("--no-webview --ads slow --frames " + frames + " --store " + P("prefs.db"));
    ASSERT_EQ(r.exitCode, 0) << r.output.substr(0, 2000);
    EXPECT_EQ(r.output.find("OnInit : True") != std::string::npos, c.initialised) << frames << " frames\n" << r.output;
    EXPECT_EQ(r.output.find("OnReady : ") != std::string::npos, c.ready) << frames << " frames\n" << r.output;
  }
}

// The clear of a stage cleared before sets its restart count to 0 without a flush of its
// own: the end of the run saves it, so the next run shows "Perfect", not an old "Retry : 3".
TEST_F(GameBinary, AClearedRestartCountIsSavedWhenTheRunEnds) {
  {
    app::LogCapture quiet;
    auto store = engine::SqliteStore::Open(P("prefs.db"));
    store->SetInt("clearStage", 5);
    store->SetInt("stageFail1", 3);
    ASSERT_TRUE(store->Flush());
  }
  RunResult r = RunGame("--play 1 --no-java --frames 200 --store " + P("prefs.db") + " --replay " +
                        std::string(TWINORBS_ASSET_DIR) + "/solutions/1-1.replay");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ASSERT_NE(r.output.find("스테이지1클리어"), std::string::npos) << "the stage was cleared\n" << r.output;
  app::LogCapture quiet;
  auto store = engine::SqliteStore::Open(P("prefs.db"));
  EXPECT_EQ(store->GetInt("stageFail1", -1), 0);
  EXPECT_EQ(store->GetInt("clearStage", -1), 5);
}

TEST_F(GameBinary, AnEmptyStorePathIsRefusedAndTheRunKeepsProgressInMemory) {
  // The shell turns '' into an empty argument. Left out, --dump would be the word after --store.
  RunResult r = RunGame("--frames 5 --store '' --dump " + P("out.json"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("store:  (an empty path)"), std::string::npos) << r.output;
}

TEST_F(GameBinary, AReplayBeyondWhatATouchScreenOrTheWindowCanBeIsRefused) {
  struct Case {
    const char* name;
    std::string replay;  // a file's text, or the path of a device
    const char* says;
  };
  const Case cases[] = {
      {"an eleventh finger", "1 touch 10 began 10 10\n", "line 1"},
      {"a finger id of 100000", "1 touch 0 began 10 10\n2 touch 100000 began 10 10\n", "line 2"},
      {"a screen of 2^31 pixels a side", "1 screen 2147483647 2147483647\n", "line 1"},
      {"a screen smaller than --size allows", "1 screen 10 10\n", "line 1"},
      {"a file without end", "/dev/zero", "not a regular file"},
      {"one byte over the size cap", std::string(app::kMaxReplayBytes + 1, '\0'), "larger than"},
      {"a file as large as the cap, read and then refused for its bytes", std::string(app::kMaxReplayBytes, '\0'),
       "line 1"},
  };
  for (const Case& c : cases) {
    std::string path = c.replay;
    if (!path.starts_with("/dev/")) {
      path = P("in.replay");
      std::ofstream(path) << c.replay;
    }
    RunResult r = RunGame("--frames 5 --store " + P("prefs.db") + " --replay " + path + " --screenshot " + P("s.png"));
    EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.name << ": " << r.output;
  }
}

// Outputs that take no bytes (a full disk) say so, one line each, and the run goes on.
TEST_F(GameBinary, OutputsThatCannotBeWrittenSaySoOnceEach) {
  std::ofstream(P("in.replay")) << "2 touch 0 began 10 20\n3 touch 0 moved 15 25\n4 touch 0 ended 15 25\n";
  // /dev/full opens like a normal file and fails each write with "no space left", so the failure
  // shows up when bytes are written, not on opening.
  RunResult r = RunGame("--frames 6 --store " + P("prefs.db") + " --replay " + P("in.replay") +
                        " --log /dev/full --record /dev/full --screenshot /dev/full");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  for (const char* line :
       {"log: cannot write /dev/full", "record /dev/full: cannot be written", "Screenshot: cannot write /dev/full"}) {
    const auto at = r.output.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << r.output;
    // Searches on from just after the first hit. If the line is missing, at is npos and at + 1
    // wraps to 0, so this check passes and only the one above fails.
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos) << "said twice: " << line;
  }
}

// Games started side by side from one folder with relative paths all find their files,
// and the JVM leaves no performance-data file of theirs behind.
TEST_F(GameBinary, GamesStartedAtOnceWithRelativePathsAllRunAndLeaveNothingInTmp) {
  constexpr int kGames = 6;
  for (int i = 0; i < kGames; ++i)
    std::ofstream(P(("in" + std::to_string(i) + ".replay").c_str()))
        << "2 touch 0 began 10 20\n3 touch 0 ended 10 20\n";
  // Each game gets a background subshell. Inside it the game is started with &, so that $! is the
  // game's own process id for the pid file, and wait $! then yields its exit code for the rc file.
  // The last wait holds the script until the subshells are done.
  std::string script =
      "cd " + dir.string() + " && for i in $(seq 0 " + std::to_string(kGames - 1) + "); do (" + TWINORBS_BINARY_DIR +
      "/src/app/twinorbs --headless --frames 30 --replay in$i.replay --store prefs$i.db --dump out$i.json"
      " > log$i.txt 2>&1 & echo $! > pid$i; wait $!; echo $? > rc$i) & done; wait";
  // This is the status of the script's last command, not of the games; their codes are read from
  // the rc files below.
  ASSERT_EQ(std::system(script.c_str()), 0);
  const char* user = std::getenv("USER");
  // The JVM names this file after the process id, in a folder named after the user.
  const fs::path perfData = fs::temp_directory_path() / ("hsperfdata_" + std::string(user ? user : "root"));
  for (int i = 0; i < kGames; ++i) {
    const std::string n = std::to_string(i);
    std::string rc, pid, log;
    std::ifstream(P(("rc" + n).c_str())) >> rc;
    std::ifstream(P(("pid" + n).c_str())) >> pid;
    std::ifstream logFile(P(("log" + n + ".txt").c_str()));
    log.assign(std::istreambuf_iterator<char>(logFile), {});
    EXPECT_EQ(rc, "0") << "game " << i << ": " << log;
    EXPECT_TRUE(fs::exists(P(("out" + n + ".json").c_str()))) << "game " << i << ": " << log;
    EXPECT_FALSE(fs::exists(perfData / pid)) << "game " << i << " left " << (perfData / pid);
  }
}

// --stage N opens the stage alone and it brings up the menus; a stage without an
// InGameManager cannot, and is refused with the one line a stage button would give.
TEST_F(GameBinary, AStageOpenedAloneWithoutItsManagerIsRefusedForTheTitle) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "stages");
  // The test works on a copy because it rewrites a stage file, which must not happen to the real
  // assets.
  fs::copy(fs::path(TWINORBS_ASSET_DIR) / "scenes", assets / "scenes", fs::copy_options::recursive);
  std::ifstream in(fs::path(TWINORBS_ASSET_DIR) / "stages" / "1-1.json");
  const nlohmann::json stage = nlohmann::json::parse(in);
  nlohmann::json unmanaged = stage;
  for (auto& object : unmanaged["objects"]) {
    // Needed before the [] below, which on a non-const json would add a null components entry to
    // an object that has none. The copy would then differ from stage with no manager removed, and
    // the ASSERT_NE after the loop would prove nothing.
    if (!object.contains("components")) continue;
    auto& components = object["components"];
    // erase returns the iterator after the removed entry, so the loop steps forward itself only
    // when it keeps one.
    for (auto it = components.begin(); it != components.end();)
      it = (*it)["type"] == "InGameManager" ? components.erase(it) : it + 1;
  }
  ASSERT_NE(unmanaged, stage) << "stage 1 has no InGameManager among its top objects";

  const char* refusal = "stage stages/1-1.json: has no InGameManager; back to the title";
  // The unchanged stage goes first and must open from the same copied folder, so the refusal in
  // the second round comes from the missing manager and not from the copy.
  for (const auto& [file, opens] : {std::pair{stage, true}, std::pair{unmanaged, false}}) {
    std::ofstream(assets / "stages" / "1-1.json") << file;
    RunResult r = RunGame("--no-java --frames 10 --stage 1 --assets " + assets.string() + " --store " + P("prefs.db") +
                          " --dump " + P("out.json"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    nlohmann::json dump = nlohmann::json::parse(std::ifstream(P("out.json")));
    std::set<std::string> scenes;
    for (const auto& scene : dump["scenes"]) scenes.insert(scene["name"]);
    const auto refused = r.output.find(refusal);
    if (opens) {
      EXPECT_EQ(scenes, (std::set<std::string>{"DontDestroyOnLoad", "main", "1-1"})) << r.output;
      EXPECT_EQ(refused, std::string::npos) << r.output;
    } else {
      EXPECT_EQ(scenes, (std::set<std::string>{"DontDestroyOnLoad", "main"})) << r.output;
      ASSERT_NE(refused, std::string::npos) << r.output;
      EXPECT_EQ(r.output.find(refusal, refused + 1), std::string::npos) << "said twice\n" << r.output;
    }
  }
}

// A pipe or a device where the game reads or writes a file: one line, no hang, and the run
// goes on where it can (a file it was asked for and cannot write ends it with exit code 2).
TEST_F(GameBinary, APipeOrADeviceInPlaceOfAFileIsRefusedWithOneLine) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "stages");
  fs::copy(fs::path(TWINORBS_ASSET_DIR) / "scenes", assets / "scenes", fs::copy_options::recursive);
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string args;
    int exitCode;
    std::string line;
  };
  const std::string stage = (assets / "stages" / "1-1.json").string();
  const Case cases[] = {
      {"replay", [&] { mkfifo(P("pipe").c_str(), 0600); }, "--frames 10 --replay " + P("pipe"), 2,
       "replay " + P("pipe") + ": cannot be read (is not a regular file)"},
      {"record", [&] { mkfifo(P("pipe").c_str(), 0600); }, "--frames 10 --record " + P("pipe"), 2,
       "record " + P("pipe") + ": cannot be written (is not a regular file)"},
      {"dump", [&] { mkfifo(P("pipe").c_str(), 0600); }, "--frames 10 --dump " + P("pipe"), 2,
       "dump " + P("pipe") + ": cannot be written (is not a regular file)"},
      {"log", [&] { mkfifo(P("pipe").c_str(), 0600); }, "--frames 10 --log " + P("pipe"), 0,
       "log: " + P("pipe") + " is not a regular file; not written"},
      {"screenshot", [&] { mkfifo(P("pipe").c_str(), 0600); }, "--frames 10 --screenshot " + P("pipe"), 0,
       "Screenshot: cannot write " + P("pipe") + " (is not a regular file)"},
      {"a stage that is a pipe", [&] { mkfifo(stage.c_str(), 0600); },
       "--frames 10 --no-java --stage 1 --assets " + assets.string(), 0,
       "LoadScene: " + stage + " is not a regular file; the scene is not loaded"},
      {"a stage linked to /dev/zero", [&] { fs::create_symlink("/dev/zero", stage); },
       "--frames 10 --no-java --stage 1 --assets " + assets.string(), 0,
       "LoadScene: " + stage + " is not a regular file; the scene is not loaded"},
      {"a stage linked to /dev/urandom", [&] { fs::create_symlink("/dev/urandom", stage); },
       "--frames 10 --no-java --stage 1 --assets " + assets.string(), 0,
       "LoadScene: " + stage + " is not a regular file; the scene is not loaded"},
      {"the analytics file", [&] { mkfifo(P("prefs.db-analytics.jsonl").c_str(), 0600); }, "--frames 120", 0,
       "Tapjoy: cannot append to " + P("prefs.db-analytics.jsonl") + " (is not a regular file)"},
  };
  for (const Case& c : cases) {
    fs::remove(P("pipe"));
    fs::remove(stage);
    c.make();
    RunResult r = RunGame("--store " + P("prefs.db") + " " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.output;
    const auto at = r.output.find(c.line);
    EXPECT_NE(at, std::string::npos) << c.name << "\n" << r.output;
    EXPECT_EQ(r.output.find(c.line, at + 1), std::string::npos) << c.name << ": said twice\n" << r.output;
  }
}

// The game's side files never land on another program's files: a store outside the
// game's folder gets them under its own name, and a refused store none at all.
TEST_F(GameBinary, SideFilesAreWrittenOnlyUnderTheStoresOwnNames) {
  std::ofstream(P("outside.txt")) << "not the game's\n";
  fs::create_symlink(P("outside.txt"), P("analytics.jsonl"));
  fs::create_directories(P("folder"));
  RunResult r = RunGame("--frames 120 --store " + P("x.db"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(fs::is_regular_file(P("x.db-analytics.jsonl"))) << r.output;
  std::ifstream outside(P("outside.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "not the game's\n");

  fs::remove(P("x.db-analytics.jsonl"));
  r = RunGame("--frames 120 --store " + P("folder"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("is not a regular file; it is left alone"), std::string::npos) << r.output;
  std::set<std::string> files;
  for (const auto& f : fs::directory_iterator(dir)) files.insert(f.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"folder", "analytics.jsonl", "outside.txt", "x.db"})) << r.output;
}

// Outside texts reach the log escaped: a newline in a scene name cannot start a line.
TEST_F(GameBinary, AnOutsideTextCannotForgeALogLine) {
  RunResult r = RunGame("--frames 3 --store " + P("prefs.db") + " --scene \"$(printf 'nothing\\nforged: yes')\"");
  EXPECT_NE(r.output.find("LoadScene: no scene named nothing\\nforged: yes"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("\nforged: yes"), std::string::npos) << r.output;
}

TEST_F(GameBinary, ABadReplayLineStopsTheRunWithExitCodeTwo) {
  std::ofstream(P("bad.replay")) << "1 touch 0 began 10 10\n2 touch zero moved 1 1\n";
  RunResult r = RunGame("--frames 5 --store " + P("prefs.db") + " --replay " + P("bad.replay"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST_F(GameBinary, RecordsInputItIsFedInReplayForm) {
  std::ofstream(P("in.replay")) << "2 touch 0 began 10 20\n3 touch 0 moved 15 25\n4 touch 0 ended 15 25\n";
  RunResult r =
      RunGame("--frames 6 --store " + P("prefs.db") + " --replay " + P("in.replay") + " --record " + P("out.replay"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(P("out.replay"));
  std::stringstream s;
  s << in.rdbuf();
  // Looks for the three lines as one run with their frame numbers unchanged, and leaves room for
  // other lines around them.
  EXPECT_NE(s.str().find("2 touch 0 began 10 20\n3 touch 0 moved 15 25\n4 touch 0 ended 15 25\n"), std::string::npos)
      << s.str();
}

TEST_F(GameBinary, TheTitleScreenIsDrawnOffscreen) {
  // Kept in the build folder, so a person can look at what the title shows.
  const std::string shot = std::string(TWINORBS_BINARY_DIR) + "/title.png";
  RunResult r = RunGame("--frames 40 --store " + P("prefs.db") + " --screenshot " + shot);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  int w = 0, h = 0, n = 0;
  // The 4 asks for four bytes per pixel whatever the file holds, and the index in at relies on
  // that; n gets the file's own count.
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // Asserted, not just expected: at has no bounds check, and its points are meant for 1920 by
  // 1080.
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  // Rows of the picture run from the top; the layout is in pixels from the bottom.
  auto at = [&](int x, int yFromBottom) {
    // For the start button x is 810 and y is 380: the row is 1080 - 1 - 380 = 699, and (699 * 1920
    // + 810) * 4 = 5,371,560 is the index of its red byte.
    const unsigned char* p = px + (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto play = at(960 - 150, 380);    // the orange start button, left of its label
  auto stages = at(750 - 120, 200);  // the teal stage-select button
  // Bounds instead of exact colours: orange is strong in red and weak in blue, teal the other way
  // round.
  EXPECT_GT(play[0], 200);
  EXPECT_LT(play[2], 120) << "orange";
  EXPECT_LT(stages[0], 100);
  EXPECT_GT(stages[2], 140) << "teal";
  stbi_image_free(px);
}

TEST_F(GameBinary, PrintsItsVersion) {
  RunResult r = RunGame("--version");
  EXPECT_EQ(r.exitCode, 0);
  // The whole output is compared, so a log line beside the version would fail too.
  EXPECT_EQ(r.output, "Twin Orbs " TWINORBS_VERSION "\n");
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
    // The search goes on after a match, so the last of several objects with the same name counts.
    for (const auto& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) return std::nullopt;
    // One inactive parent makes what lies below it inactive, whatever its own flag says. An object
    // dumped without the flag counts as active.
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
    // rfind from position 0 can match only at the start, so this tests for the prefix "1-".
    if (name.rfind("1-", 0) == 0) stages.push_back(name);
    if (name == "main") main = &scene;
  }
  EXPECT_EQ(stages, std::vector<std::string>{"1-3"}) << "both clears advanced, and one stage is loaded";
  EXPECT_EQ(dump["store"]["clearStage"], 3);
  ASSERT_NE(main, nullptr);
  // ActiveIn gives nullopt for an object it does not find, which equals neither true nor false, so
  // that object fails in either list.
  for (const char* shown : {"Canvas/Play", "Canvas/Play/Text_Stage", "Canvas/Play/Btn_Restart", "Canvas/Play/Btn_Menu"})
    EXPECT_EQ(ActiveIn(*main, shown), true) << shown;
  for (const char* hidden : {"Canvas/Play/Message", "Canvas/Play/Btn_RestartFail", "Canvas/Play/Btn_MenuFail",
                             "Canvas/Video", "Canvas/Intro"})
    EXPECT_EQ(ActiveIn(*main, hidden), false) << hidden;
  EXPECT_EQ(r.output.find("sightLineArr"), std::string::npos) << r.output;
}

}  // namespace
