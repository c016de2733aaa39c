#include "gameplay/TrajectorySimulation.h"

#include "gameplay/PlayerFire.h"
#include "gameplay/aim_path.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_surroundings.h"
#include "platform/physics.h"

namespace {

// Null past the end, so a ball without a slot is skipped by simulatePath instead of being read out
// of range.
engine::LineRenderer* Slot(const std::vector<engine::Ref<engine::LineRenderer>>& lines, std::size_t k) {
  return k < lines.size() ? lines[k].get() : nullptr;
}

}  // namespace

void TrajectorySimulation::Describe(engine::Fields& f) {
  f("sightLineArr", sightLineArr);
  f("videoSightLineArr", videoSightLineArr);
  f("lenLimitRate", lenLimitRate);
  f("drawColor", drawColor);
}

void TrajectorySimulation::PrepareLines(Lines& lines, const char* field) {
  if (lines.empty()) {
    lines.resize(playerFire.size());
    return;
  }
  if (lines.size() < playerFire.size()) {
    engine::Log("TrajectorySimulation: " + std::string(field) + " has " + std::to_string(lines.size()) + " slots for " +
                std::to_string(playerFire.size()) + " balls; the others get no line");
  }
  if (lines.front()) return;  // the stage brought its own lines
  for (auto& slot : lines) {
    // In the stage's own scene, so the lines go with it.
    engine::GameObject& holder = engine::Current().CreateObject("Sight line", gameObject().scene());
    auto& line = holder.AddComponent<engine::LineRenderer>();
    line.SetPositionCount(0);
    slot = &line;
  }
}

void TrajectorySimulation::PrepareEndMarks(Lines& marks, std::size_t count) {
  marks.clear();
  for (std::size_t k = 0; k < count; ++k) {
    engine::GameObject& holder = engine::Current().CreateObject("Line end", gameObject().scene());
    auto& mark = holder.AddComponent<engine::LineRenderer>();
    mark.SetPositionCount(0);
    mark.startWidth = mark.endWidth = kEndMarkWidth;
    marks.emplace_back(&mark);
  }
}

void TrajectorySimulation::Start() {
  playerFire.clear();
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>()) playerFire.emplace_back(ball);
  PrepareLines(sightLineArr, "sightLineArr");
  PrepareLines(videoSightLineArr, "videoSightLineArr");
  PrepareEndMarks(endMarks_, playerFire.size());
  PrepareEndMarks(videoEndMarks_, playerFire.size());
}

void TrajectorySimulation::FixedUpdate() {
  for (std::size_t k = 0; k < playerFire.size(); ++k)
    simulatePath(playerFire[k], Slot(sightLineArr, k), false, Slot(endMarks_, k));
  if (play_context::VideoItemOn())
    for (std::size_t k = 0; k < playerFire.size(); ++k)
      simulatePath(playerFire[k], Slot(videoSightLineArr, k), true, Slot(videoEndMarks_, k));
}

void TrajectorySimulation::DrawEndMark(engine::LineRenderer& mark, const std::vector<engine::Vector3>& path,
                                       engine::Vector3 heading, float radius, engine::Color colour) {
  // A bar across the line's end, as wide as the ball: the path up to the end and the piece
  // beyond it stay in sight, where a ring round the end would cover both.
  const engine::Vector3 end = path.back();
  engine::Vector3 along = path.size() > 1 ? end - path[path.size() - 2] : heading;
  if (along == engine::Vector3::Zero()) along = heading;
  const engine::Vector3 across = engine::Vector3(-along.y, along.x, 0).Normalized() * radius;
  bar_ = {end - across, end + across};
  mark.startColor = mark.endColor = colour;
  mark.SetPositions(bar_);
}

void TrajectorySimulation::simulatePath(const engine::Ref<PlayerFire>& fire, engine::LineRenderer* sightLine,
                                        bool b_videoItem, engine::LineRenderer* endMark) {
  if (!sightLine) return;
  if (!fire || fire->mSTATE() != PlayerFire::_READY) {
    if (endMark) endMark->SetPositionCount(0);
  }
  if (!fire || fire->mSTATE() == PlayerFire::_FIRE) {
    sightLine->gameObject().SetActive(false);
    return;
  }
  if (fire->mSTATE() == PlayerFire::_NONE) {
    // A shot taken back leaves no line (a ball never aimed has none either).
    sightLine->SetPositionCount(0);
    return;
  }
  if (fire->mSTATE() != PlayerFire::_READY) return;
  if (!fire->releaseFires()) {
    // A release now takes the shot back: no line promises a shot that will not be fired.
    sightLine->SetPositionCount(0);
    if (endMark) endMark->SetPositionCount(0);
    return;
  }

  aim::Shot shot;
  shot.start = fire->transform().position();
  // Over one physics step this is the launch velocity, strength / 50 units per second.
  shot.velocity = fire->transform().up() * fire->fireStrength() * engine::time::deltaTime();
  shot.gravity = fire->isGravity;
  shot.g = engine::physics::gravity();
  shot.elastic = fire->iselasticity;
  shot.passItem = play_context::PassItemOn();
  shot.limit = fire->fireStrength() * lenLimitRate / (b_videoItem ? 50 : 100);
  shot.segmentScale = segmentScale;
  shot.radius = fire->radius();
  shot.physicsStep = engine::time::fixedDeltaTime();
  const aim::Ending ending = aim::Simulate(shot, StageSurroundings(shot), points_);

  // The video line keeps the colours the stage gave it.
  if (!b_videoItem) {
    if (fire->fireStrength() == fire->maxPow) {
      sightLine->startColor = sightLine->endColor = {1, 0, 0, 1};
    } else {
      sightLine->startColor = {drawColor.r, drawColor.g, drawColor.b, 1};
      sightLine->endColor = {drawColor.r, drawColor.g, drawColor.b, 0};
    }
  }
  sightLine->startWidth = sightLine->endWidth = kLineWidth;
  sightLine->SetPositions(points_);
  if (!endMark) return;
  if (ending == aim::Ending::Unforeseen) {
    engine::Color c = sightLine->startColor;
    DrawEndMark(*endMark, points_, shot.velocity, shot.radius, {c.r, c.g, c.b, 1});
  } else {
    endMark->SetPositionCount(0);
  }
}
