// The aim lines: while a ball is aimed, every physics step draws the path it would fly if
// released now, bending at bouncers and walls and ending at sticky and deadly pieces, red
// at full strength. Where the flight meets something the line does not follow (wind, a
// pickup, a moving piece) the line ends with a bar across it as wide as the ball. Below the
// take-back strength, or with the finger back on the ball, there is no line: a release
// there fires nothing. With the video
// reward item each ball also gets a second line that reaches twice as far. One behaviour
// serves every ball of the stage.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

class PlayerFire;

class TrajectorySimulation : public engine::Behaviour {
 public:
  static constexpr float kLineWidth = 0.2f;
  static constexpr float kEndMarkWidth = 0.12f;

  // Slot k holds the line of ball k (in the order the balls are found).
  std::vector<engine::Ref<engine::LineRenderer>> sightLineArr{2};
  std::vector<engine::Ref<engine::LineRenderer>> videoSightLineArr{2};
  // The normal line may be fireStrength x lenLimitRate / 100 long, the video line twice that.
  float lenLimitRate = 10;
  // Colour of the normal line below full strength; only red, green and blue are used.
  engine::Color drawColor{0, 0, 0, 0};

  void Start() override;
  void FixedUpdate() override;
  void Describe(engine::Fields& f) override;

 private:
  using Lines = std::vector<engine::Ref<engine::LineRenderer>>;
  void PrepareLines(Lines& lines, const char* field);
  void PrepareEndMarks(Lines& marks, std::size_t count);
  void simulatePath(const engine::Ref<PlayerFire>& fire, engine::LineRenderer* sightLine, bool b_videoItem,
                    engine::LineRenderer* endMark);
  void DrawEndMark(engine::LineRenderer& mark, const std::vector<engine::Vector3>& path, engine::Vector3 heading,
                   float radius, engine::Color colour);

  std::vector<engine::Ref<PlayerFire>> playerFire;
  float segmentScale = 0.1f;
  std::vector<engine::Vector3> points_;  // reused by every line, every step
  // The end marks of the normal and the video lines, one per ball.
  Lines endMarks_;
  Lines videoEndMarks_;
  std::vector<engine::Vector3> bar_;
};
