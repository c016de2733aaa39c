// Stages built in code and played in the headless game the way a stage button plays them:
// the main scene is up, the controller enters play and the stage scene loads over it.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>

#include "app/headless_game.h"
#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/TrajectorySimulation.h"
#include "platform/physics.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"

namespace test {

using engine::Vector3;
using nlohmann::json;

// Rows of the tests' tables carry a label: it names the test and is what a failure prints.
struct ByLabel {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return info.param.label;
  }
};

namespace {
template <class Row>
requires requires(const Row& row) { row.label; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.label; }
}  // namespace

// A stage scene: the camera on the negative z axis, the stage manager with every effect
// template, the aim lines, and whatever balls and pieces a test adds. Pieces go into a
// holder object, as in the game's stages.
class StageBuilder {
 public:
  // The camera sits here, looking along +z; with its 60-degree view the play plane shows
  // about ±20.5 by ±11.5 units.
  static constexpr float kCameraZ = -20;

  StageBuilder();

  // A ball of the game's size (radius 0.43); returns its PlayerFire fields to adjust.
  json& Ball(const std::string& name, Vector3 position);
  // A box piece of `size` at `position`; returns its Landmark fields.
  json& Piece(const std::string& name, Landmark::TYPE kind, Vector3 position, Vector3 size);
  // A box without a piece.
  json& Wall(const std::string& name, Vector3 position, Vector3 size);
  // The piece or wall object itself, to add components or children.
  json& ObjectOf(const std::string& name);
  json& Manager() { return Component("Stage", "InGameManager"); }
  json& Trajectory() { return Component("Stage", "TrajectorySimulation"); }
  json& Component(const std::string& object, const std::string& type);
  // A root object as written.
  json& Root(json object);

  std::string Text() const { return scene_.dump(); }

 private:
  json* FindObject(json& list, const std::string& name);
  json scene_;
};

class StageTest : public ::testing::Test {
 protected:
  StageTest();

  // Plays `stage` in the place of stage 1 and runs the frame in which it starts, which
  // holds exactly one physics step.
  void Play(const StageBuilder& stage);
  // Plays stage n from its file.
  void PlayStageFile(int n);

  // Frames of exactly one physics step each.
  void Steps(int n = 1);
  // Steps until `done` holds (at most `limit` steps); false if it never did.
  template <class Pred>
  bool StepUntil(Pred done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Steps();
    }
    return done();
  }

  PlayerFire* Ball(std::string_view name) const;
  engine::GameObject* Object(std::string_view path) const;
  Landmark* Piece(std::string_view name) const;
  InGameManager& Manager() const;
  UIMain& Main() const { return *UIMain::Instance(); }
  PlayUI::Outcome Outcome() const { return Main().mPlay->outcome(); }

  // Sends a waiting ball off as its launch does: the velocity, gravity as the ball says.
  void Launch(PlayerFire& ball, Vector3 velocity);
  Vector3 Velocity(const PlayerFire& ball) const { return ball.mRigidbody->velocity(); }

  // Voices of this clip sounding now.
  int Sounding(std::string_view clip) const;
  // Active objects of the stage with this name (effects are clones named as their template).
  int ActiveCopies(std::string_view name) const;
  std::vector<engine::GameObject*> ActiveObjectsNamed(std::string_view name) const;

  // Where a world point on the play plane appears on the screen, in pixels.
  engine::Vector2 ScreenOf(Vector3 world) const;

  mutable app::HeadlessGame game;
  engine::Scene* stage = nullptr;
};

}  // namespace test
