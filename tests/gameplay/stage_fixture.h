// Stages built in code and played in the headless game the way a stage button plays them:
// the main scene is up, the controller enters play and the stage scene loads over it.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "app/headless_game.h"
#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/TrajectorySimulation.h"
#include "gameplay/stage_builder.h"
#include "platform/physics.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"
#include "support/table_rows.h"

namespace test {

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
