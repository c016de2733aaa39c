// The stage checks: every stage file of the game passes them, and each kind of hand-made
// mistake in a stage file is reported.
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "common/stages.h"
#include "gameplay/Landmark.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/stage_start.h"
#include "stagetool/stage_lint.h"
#include "stagetool/stage_names.h"
#include "support/table_rows.h"

namespace {

using nlohmann::json;

// Stage numbers without a file are skipped, so a gap in the numbering gives no test case and no
// failure here.
std::vector<std::string> StageFiles() {
  std::vector<std::string> files;
  for (int n = 1; n <= stages::kLastStage; ++n) {
    std::string path = stagetool::StagePath(TWINORBS_ASSET_DIR, n);
    if (std::filesystem::exists(path)) files.push_back(path);
  }
  return files;
}

class EveryStageFile : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryStageFile, PassesTheChecks) {
  std::vector<std::string> problems = stagetool::StageFileProblems(GetParam());
  std::string all;
  // Joined into one message, so a failing stage shows its whole list of problems at once.
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

INSTANTIATE_TEST_SUITE_P(Stages, EveryStageFile, ::testing::ValuesIn(StageFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // Test names take letters, digits and underscores, so "1-7" becomes
                           // "Stage1_7". A file name without a dash would make replace throw, as
                           // find would return npos.
                           std::string name = std::filesystem::path(info.param).stem().string();
                           return "Stage" + name.replace(name.find('-'), 1, "_");
                         });

// A known good stage, to break one thing at a time.
json GoodStage() {
  // The cases below rely on what stage 3 contains: "Ball A", "Ball B", "Main Camera", and "Pieces"
  // with the children "Wall" and "Bouncer". Renaming one of these in the stage file breaks the
  // cases that look it up.
  std::ifstream in(stagetool::StagePath(TWINORBS_ASSET_DIR, 3));
  return json::parse(in);
}

// Returns a reference into the stage, so that assigning to the result edits the stage itself. It
// searches one list without going into children, which is why a piece takes two calls: first
// "Pieces", then the piece in its children. The first match wins.
json& Named(json& list, const std::string& name) {
  for (json& o : list)
    if (o["name"] == name) return o;
  throw std::runtime_error("stage 1-3 has no " + name);
}

// Works like Named, but on the type of an object's components, and also returns a reference for
// editing in place.
json& ComponentOf(json& object, const std::string& type) {
  for (json& c : object["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("no " + type);
}

// One way to alter the good stage, used for both the problems and the warnings. The label becomes
// part of the test name and of the temporary folder's name, so it has to be unique in its table
// and made of letters and digits.
struct Mistake {
  std::string label;
  std::function<void(json&)> make;
  std::string expected;  // part of the problem line
};

// googletest finds this by argument-dependent lookup and shows the label; otherwise it would print
// the struct as raw bytes.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.label; }

class StageMistake : public ::testing::TestWithParam<Mistake> {};

// The good stage with one thing broken, written as stage 42 into a folder of its own
// (ctest runs the cases in parallel processes); the folder goes with the object.
class SpoiltStage {
 public:
  explicit SpoiltStage(const Mistake& m)
      : dir_(std::filesystem::temp_directory_path() / ("stage-lint-" + std::to_string(getpid()) + "-" + m.label)) {
    json stage = GoodStage();
    // Runs before the folder is created: if a lookup throws here, the destructor does not run, and
    // there is no folder to leave behind.
    m.make(stage);
    std::filesystem::create_directories(dir_);
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test hands its path to the checks.
    std::ofstream(path()) << stage.dump() << std::flush;
  }
  ~SpoiltStage() { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "1-42.json").string(); }

 private:
  std::filesystem::path dir_;
};

// All lines, after checking that each names the file.
std::string Joined(const std::vector<std::string>& lines, const std::string& path) {
  std::string all;
  for (const std::string& line : lines) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(line.rfind(path + ": ", 0), 0u) << line;
    all += line + "\n";
  }
  return all;
}

TEST_P(StageMistake, IsReported) {
  SpoiltStage stage(GetParam());
  std::vector<std::string> problems = stagetool::StageFileProblems(stage.path());
  ASSERT_FALSE(problems.empty());
  std::string all = Joined(problems, stage.path());
  // One mistake may cause several problem lines, so the expected text needs to appear somewhere
  // among them.
  EXPECT_NE(all.find(GetParam().expected), std::string::npos) << all;
}

const Mistake kMistakes[] = {
    {"StillSpeedZone",
     [](json& s) {
       // A copy, not a reference: "Wall" stays as it is and the altered copy is added beside it as
       // a new piece.
       json zone = Named(Named(s["objects"], "Pieces")["children"], "Wall");
       zone["name"] = "Zone";
       // Replaces the whole component, so other Landmark fields copied from "Wall" are gone and
       // cannot cause problems of their own.
       ComponentOf(zone, "Landmark") = {{"type", "Landmark"}, {"mTYPE", 1}, {"addVelocity", 0}};
       Named(s["objects"], "Pieces")["children"].push_back(zone);
     },
     "velocity zone 'Zone' has addVelocity 0"},
    {"ShrinkingToNothing",
     [](json& s) {
       json pickup = Named(Named(s["objects"], "Pieces")["children"], "Wall");
       pickup["name"] = "Pickup";
       ComponentOf(pickup, "Landmark") = {{"type", "Landmark"}, {"mTYPE", 6}, {"changeSize", -0.5}};
       Named(s["objects"], "Pieces")["children"].push_back(pickup);
     },
     "size pickup 'Pickup' has changeSize -0.5"},
    {"PieceOutsideThePlayArea",
     [](json& s) {
       // The distance is sqrt(0 + 21 * 21 + 0) = 21, the number the message has to show.
       Named(Named(s["objects"], "Pieces")["children"], "Bouncer")["position"] = {0, 21, 0};
     },
     "piece 'Bouncer' is 21 units from the origin, outside the play area"},
    {"BallOffScreen",
     [](json& s) {
       Named(s["objects"], "Ball A")["position"] = {-8, 12, 0};
     },
     "ball 'Ball A' at (-8, 12, 0) is not on screen"},
    {"CameraMoved",
     [](json& s) {
       Named(s["objects"], "Main Camera")["position"] = {0, 0, -30};
     },
     "\"Main Camera\" is at (0, 0, -30), not (0, 0, -20)"},
    {"NoStrength", [](json& s) { ComponentOf(Named(s["objects"], "Ball B"), "PlayerFire")["maxPow"] = 0; },
     "ball 'Ball B' has maxPow 0"},
    {"FieldOfTheWrongKind",
     [](json& s) { ComponentOf(Named(s["objects"], "Ball B"), "PlayerFire")["maxPow"] = "strong"; }, "maxPow"},
};

INSTANTIATE_TEST_SUITE_P(Mistakes, StageMistake, ::testing::ValuesIn(kMistakes), test::ByLabel());

// Stages that play, oddly: a warning each, and no problem.
class StageOddity : public ::testing::TestWithParam<Mistake> {};

TEST_P(StageOddity, IsAWarningOnly) {
  SpoiltStage stage(GetParam());
  std::vector<std::string> warnings;
  std::vector<std::string> problems = stagetool::StageFileProblems(stage.path(), &warnings);
  // Comparing the joined text with an empty string, rather than checking the size, prints the
  // unexpected problems on failure.
  EXPECT_EQ(Joined(problems, stage.path()), "");
  std::string all = Joined(warnings, stage.path());
  // Exactly one warning: an oddity must not set off a second check as a side effect.
  EXPECT_EQ(warnings.size(), 1u) << all;
  EXPECT_NE(all.find(stage.path() + ": warning: " + GetParam().expected), std::string::npos) << all;
}

const Mistake kOddities[] = {
    {"OneBall",
     [](json& s) {
       // The reference matters: with a plain auto the ball would be erased from a copy and the
       // stage would keep both.
       auto& objects = s["objects"];
       objects.erase(std::find_if(objects.begin(), objects.end(), [](const json& o) { return o["name"] == "Ball B"; }));
     },
     "has 1 ball, not two: leaving the area never fails the stage"},
    {"UnknownKind",
     [](json& s) {
       ComponentOf(Named(Named(s["objects"], "Pieces")["children"], "Wall"), "Landmark")["mTYPE"] =
           piece_kinds::kKindCount;
     },
     "piece 'Wall' has the unknown kind " + std::to_string(piece_kinds::kKindCount) +
         ": it is solid and no rule reacts to it"},
    {"NoMainCamera", [](json& s) { Named(s["objects"], "Main Camera")["name"] = "Side view"; },
     "has no \"Main Camera\" with a Camera: no ball can be grabbed"},
};

INSTANTIATE_TEST_SUITE_P(Oddities, StageOddity, ::testing::ValuesIn(kOddities), test::ByLabel());

TEST(StageFile, ThatIsNotJsonOrMissingIsReported) {
  std::string path = (std::filesystem::temp_directory_path() / "1-43.json").string();
  // The array and the object are left open, so the parser reaches the end of the file too early.
  std::ofstream(path) << "{ \"objects\": [";
  std::vector<std::string> broken = stagetool::StageFileProblems(path);
  // ASSERT stops the test here, since indexing an empty vector below would be undefined behaviour.
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_NE(broken[0].find("not valid JSON"), std::string::npos) << broken[0];

  std::vector<std::string> missing = stagetool::StageFileProblems("/nonexistent/1-1.json");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0], "/nonexistent/1-1.json: cannot be read");
}

// An empty stage means that the text must be rejected.
struct NameCase {
  std::string text;
  std::optional<int> stage;
};

TEST(StageName, ParsesOnlyTheGamesStages) {
  // Accepted numbers run from 1 to 100. The rejected texts cover both ends of that range, a
  // leading zero, another first number, a missing number, trailing characters and a missing dash.
  const NameCase cases[] = {{"1-1", 1},   {"1-100", 100}, {"1-42", 42}, {"1-0", {}},  {"1-101", {}},
                            {"1-07", {}}, {"2-3", {}},    {"1-", {}},   {"1-3x", {}}, {"13", {}}};
  for (const NameCase& c : cases) EXPECT_EQ(stages::ParseSceneName(c.text), c.stage) << c.text;
}

}  // namespace

namespace {

// Every piece kind, every open direction and every tuning field of the ball, the pieces
// and the stage manager is put to use by some stage: a field no stage sets away from its
// default is a feature no player meets.
TEST(StageSet, UsesEveryPieceKindAndEveryTuningField) {
  std::set<std::pair<std::string, std::string>> changed;  // (component, field) set off its default
  std::set<int> kinds, ways;
  bool faster = false, slower = false, grows = false, shrinks = false;
  struct Default {
    const char* type;
    const char* field;
    json value;
  };
  // These values stand for the components' own defaults and have to follow them when they change.
  // JSON numbers compare by value, so a stage that writes 4.0 for a period of 4 has not changed
  // it.
  const std::vector<Default> defaults = {
      {"PlayerFire", "isGravity", false},      {"PlayerFire", "iselasticity", false},
      {"PlayerFire", "maxPow", 2000},          {"PlayerFire", "strengthRate", 1},
      {"PlayerFire", "dynamicFriction", 0},    {"PlayerFire", "staticFriction", 0},
      {"PlayerFire", "frictionCombine", 1},    {"PlayerFire", "b_DrawTrajectory", false},
      {"Landmark", "windVelocity", {1, 0, 0}}, {"PingPongMover", "offset", {0, 2, 0}},
      {"PingPongMover", "period", 4},          {"PingPongMover", "phase", 0},
      {"SimpleRotator", "speed", 10},          {"InGameManager", "magnetDis", 5},
      {"InGameManager", "magnetPow", 0.5},
  };
  // A std::function, because the lambda calls itself by name to go down into children of any
  // depth.
  std::function<void(const json&)> visit = [&](const json& o) {
    for (const json& c : o.value("components", json::array())) {
      const std::string type = c.value("type", "");
      // A field that a stage leaves out counts as being at its default.
      for (const Default& d : defaults)
        if (type == d.type && c.contains(d.field) && c[d.field] != d.value) changed.insert({d.type, d.field});
      if (type != "Landmark") continue;
      // A Landmark without mTYPE counts as kind 0.
      const int kind = c.value("mTYPE", 0);
      kinds.insert(kind);
      if (kind == Landmark::_ONEWAY) ways.insert(c.value("mWAY", 0));
      // The conditional picks which flag to set: a factor of 1.5 sets faster, while 0.5, or
      // exactly 1, sets slower. A missing field reads as 0.2 and so also counts as slower. The
      // size pickups below work the same way.
      if (kind == Landmark::_Velocity) (c.value("addVelocity", 0.2) > 1 ? faster : slower) = true;
      if (kind == Landmark::_SizeChange) (c.value("changeSize", 0.2) > 1 ? grows : shrinks) = true;
    }
    for (const json& child : o.value("children", json::array())) visit(child);
  };
  for (const std::string& file : StageFiles()) {
    std::ifstream in(file);
    // With exceptions off, bad JSON gives a discarded value, so the assertion can name the file.
    const json scene = json::parse(in, nullptr, false);
    ASSERT_FALSE(scene.is_discarded()) << file;
    for (const json& o : scene.value("objects", json::array())) visit(o);
  }
  for (const Default& d : defaults) EXPECT_TRUE(changed.count({d.type, d.field})) << d.type << "." << d.field;
  // Walks the enum's numeric range, so a kind added after _GAMEOVER is not checked until this
  // bound moves. The loop over the directions depends on _DOWN in the same way.
  for (int kind = Landmark::_NONE; kind <= Landmark::_GAMEOVER; ++kind)
    EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
  for (int way = Landmark::_RIGHT; way <= Landmark::_DOWN; ++way) EXPECT_TRUE(ways.count(way)) << "one-way " << way;
  EXPECT_TRUE(faster && slower) << "speed zones that speed up and that slow down";
  EXPECT_TRUE(grows && shrinks) << "size pickups that grow and that shrink";
}

}  // namespace
