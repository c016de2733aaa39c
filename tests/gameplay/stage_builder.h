// Stage scenes written in code for the tests, as JSON the scene loader reads; nothing here
// needs the main scene or the controller.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "gameplay/Landmark.h"
#include "platform/math.h"

namespace test {

using engine::Vector3;
using nlohmann::json;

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

}  // namespace test
