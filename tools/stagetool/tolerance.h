// How far each shot of a clearing plan may stray and the plan still clear. For one shot at
// a time, the others kept as planned, the aim angle (then the strength) is moved away from
// the plan in small steps each way until the plan stops clearing. A plan that clears only
// inside a hair's width asks for a steady hand, not for an idea.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "attempt.h"

namespace stagetool {

// The stretch around a planned value, on each side, over which every step still clears.
struct Window {
  float below = 0;
  float above = 0;
  float Width() const { return below + above; }
};

struct ShotTolerance {
  Window angle;     // degrees
  Window strength;  // percent of the ball's full strength
};

struct ToleranceOptions {
  int workers = 1;
  float angleStep = 0.25f;  // degrees
  float angleReach = 20;    // a side is not followed further than this
  float strengthStep = 1;   // percent of full strength
  float strengthReach = 40;
  // A measure stops being followed once its window is this wide (0: followed to its reach):
  // enough to tell a floor is kept.
  float enoughAngle = 0;
  float enoughStrength = 0;
};

// The smallest windows a stage's solution must keep, so that a stage asks for an idea and
// not for a steady hand. At the 150-pixel pull a player typically makes, 1.5 degrees is 4
// pixels of finger and 4 degrees 10; 3 percent of full strength is 12 pixels of pull, 10
// percent 40. The first group, where a newcomer learns to aim, gets the wide ones.
struct ToleranceFloor {
  float angleDegrees = 0;
  float strengthPercent = 0;
};
ToleranceFloor FloorFor(int stage);

// The plan a stage's solution replay plays, with the balls it is played on; nothing (with
// a reason in `error`) when the stage does not start or its solution cannot be read.
struct SolvedStage {
  BallScreens balls;
  FullDrags fullDrags;
  std::vector<Launch> plan;
};
std::optional<SolvedStage> LoadSolution(int stage, const std::string& assetDir, std::string& error);

// The tolerance of every shot of `plan`, which clears. `fullDrags` turn strength into drag.
std::vector<ShotTolerance> MeasureTolerance(int stage, const std::string& assetDir, const BallScreens& balls,
                                            const FullDrags& fullDrags, const std::vector<Launch>& plan,
                                            const ToleranceOptions& options);

// The narrowest window of any shot, per measure; a plan of no shots has none.
ShotTolerance Narrowest(const std::vector<ShotTolerance>& shots);
bool MeetsFloor(const ShotTolerance& narrowest, const ToleranceFloor& floor);

// Windows of many plans at once, read off a fixed grid of offsets around each shot and all
// played in one search: coarse, but enough to rank plans before the chosen one is measured
// in full. A window reaches the last grid offset up to which every offset clears.
std::vector<std::vector<ShotTolerance>> ScreenTolerance(int stage, const std::string& assetDir,
                                                        const BallScreens& balls, const FullDrags& fullDrags,
                                                        const std::vector<std::vector<Launch>>& plans, int workers);

// The plan a hint shows and a player copies most easily: one that keeps the floor before one
// that does not, then the fewest shots to follow, then the widest narrowest window (in
// floors, angle or strength, whichever is tighter). Nothing for no plans.
std::optional<std::size_t> MostReadable(const std::vector<std::vector<Launch>>& plans,
                                        const std::vector<std::vector<ShotTolerance>>& windows,
                                        const ToleranceFloor& floor);

// Plan number `index` of a search near `plan`: each shot turned up to 4 degrees, its
// strength changed up to 15 percent of full, a second shot let go up to 15 frames sooner or
// later. The same numbers give the same plan.
std::vector<Launch> Nudged(const std::vector<Launch>& plan, const FullDrags& fullDrags, std::uint64_t seed,
                           std::uint64_t index);

// The plan with each shot moved to the middle of its windows.
std::vector<Launch> Centred(const std::vector<Launch>& plan, const std::vector<ShotTolerance>& shots,
                            const FullDrags& fullDrags);

}  // namespace stagetool
