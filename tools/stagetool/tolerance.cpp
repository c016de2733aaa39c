#include "tolerance.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "common/stages.h"
#include "solver.h"
#include "stage_names.h"

namespace stagetool {

namespace {

enum class Measure { Angle, Strength };

float StrengthPercent(const Launch& shot, float fullDrag) {
  return std::min(shot.dragPixels, fullDrag) / fullDrag * 100;
}

// The plan with shot `i` moved `offset` along `measure`.
std::vector<Launch> Moved(std::vector<Launch> plan, std::size_t i, Measure measure, float offset, float fullDrag) {
  Launch& shot = plan[i];
  if (measure == Measure::Angle) {
    shot.angleDegrees = std::fmod(shot.angleDegrees + offset + 360, 360.0f);
  } else {
    shot.dragPixels = (StrengthPercent(shot, fullDrag) + offset) / 100 * fullDrag;
  }
  return plan;
}

struct Side {
  float sign = 1;
  int steps = 0;  // steps verified to clear so far
  int limit = 0;  // steps it may go at most
  bool open = true;
};

Window Follow(int stage, const std::string& assetDir, const BallScreens& balls, const std::vector<Launch>& plan,
              std::size_t i, Measure measure, float step, std::array<int, 2> limits, float fullDrag, int workers,
              float enough) {
  std::array<Side, 2> sides = {Side{-1, 0, limits[0], limits[0] > 0}, Side{1, 0, limits[1], limits[1] > 0}};
  struct Candidate {
    std::size_t side;
    int steps;
    std::vector<Launch> plan;
  };
  while (sides[0].open || sides[1].open) {
    int openSides = (sides[0].open ? 1 : 0) + (sides[1].open ? 1 : 0);
    int perSide = std::max(1, workers / openSides);
    std::vector<Candidate> candidates;
    for (std::size_t s = 0; s < 2; ++s) {
      if (!sides[s].open) continue;
      for (int k = sides[s].steps + 1; k <= std::min(sides[s].steps + perSide, sides[s].limit); ++k)
        candidates.push_back({s, k, Moved(plan, i, measure, sides[s].sign * step * k, fullDrag)});
    }
    SearchOptions o;
    o.stage = stage;
    o.assetDir = assetDir;
    o.balls = balls;
    o.attempts = static_cast<long>(candidates.size());
    o.workers = workers;
    o.keepClears = true;
    o.planAt = [&candidates](std::uint64_t index) { return candidates[index].plan; };
    SearchResult result;
    std::string error;
    if (!Search(o, result, error)) break;
    std::set<std::uint64_t> cleared(result.clearing.begin(), result.clearing.end());
    // Candidates are in step order per side: a side ends at its first miss.
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      Side& side = sides[candidates[c].side];
      if (!side.open) continue;
      if (cleared.count(c))
        side.steps = candidates[c].steps;
      else
        side.open = false;
    }
    for (Side& side : sides)
      if (side.steps >= side.limit) side.open = false;
    if (enough > 0 && (sides[0].steps + sides[1].steps) * step + 1e-3f >= enough) break;
  }
  return {sides[0].steps * step, sides[1].steps * step};
}

}  // namespace

std::optional<SolvedStage> LoadSolution(int stage, const std::string& assetDir, std::string& error) {
  SolvedStage solved;
  auto balls = FindBalls(stage, assetDir, error, &solved.fullDrags);
  if (!balls) return std::nullopt;
  solved.balls = *balls;
  std::string text;
  std::vector<app::ReplayEvent> events;
  if (!engine::ReadFile(SolutionPath(assetDir, stage), text, error) || !app::ParseReplay(text, events, error)) {
    error = "no readable solution " + SolutionPath(assetDir, stage) + (error.empty() ? "" : ": " + error);
    return std::nullopt;
  }
  solved.plan = PlanOf(events, solved.balls);
  if (solved.plan.empty()) {
    error = "its solution launches no ball";
    return std::nullopt;
  }
  return solved;
}

ToleranceFloor FloorFor(int stage) {
  if (stages::Group(stage) == 0) return {4, 10};
  return {1.5f, 3};
}

std::vector<ShotTolerance> MeasureTolerance(int stage, const std::string& assetDir, const BallScreens& balls,
                                            const FullDrags& fullDrags, const std::vector<Launch>& plan,
                                            const ToleranceOptions& o) {
  std::vector<ShotTolerance> out;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    float fullDrag = fullDrags[static_cast<std::size_t>(plan[i].ball)];
    auto angleSteps = static_cast<int>(std::floor(o.angleReach / o.angleStep));
    float percent = StrengthPercent(plan[i], fullDrag);
    // Strength ends at none and at full: a longer pull launches no harder.
    const int reach = static_cast<int>(std::floor(o.strengthReach / o.strengthStep + 1e-3f));
    const int down = std::min(reach, static_cast<int>(std::ceil(percent / o.strengthStep - 1e-3f)) - 1);
    const int up = std::min(reach, static_cast<int>(std::floor((100 - percent) / o.strengthStep + 1e-3f)));
    ShotTolerance t;
    t.angle = Follow(stage, assetDir, balls, plan, i, Measure::Angle, o.angleStep, {angleSteps, angleSteps}, fullDrag,
                     o.workers, o.enoughAngle);
    t.strength = Follow(stage, assetDir, balls, plan, i, Measure::Strength, o.strengthStep, {std::max(down, 0), up},
                        fullDrag, o.workers, o.enoughStrength);
    out.push_back(t);
  }
  return out;
}

ShotTolerance Narrowest(const std::vector<ShotTolerance>& shots) {
  if (shots.empty()) return {};
  ShotTolerance n = shots.front();
  for (const ShotTolerance& s : shots) {
    if (s.angle.Width() < n.angle.Width()) n.angle = s.angle;
    if (s.strength.Width() < n.strength.Width()) n.strength = s.strength;
  }
  return n;
}

bool MeetsFloor(const ShotTolerance& narrowest, const ToleranceFloor& floor) {
  // A hair below, from stepping in quarter degrees, still counts as the floor.
  return narrowest.angle.Width() + 1e-3f >= floor.angleDegrees &&
         narrowest.strength.Width() + 1e-3f >= floor.strengthPercent;
}

std::vector<std::vector<ShotTolerance>> ScreenTolerance(int stage, const std::string& assetDir,
                                                        const BallScreens& balls, const FullDrags& fullDrags,
                                                        const std::vector<std::vector<Launch>>& plans, int workers) {
  static const float kAngleGrid[] = {0.25f, 0.5f, 0.75f, 1, 1.5f, 2, 3, 4};
  static const float kStrengthGrid[] = {1, 2, 3, 5, 8, 12};
  struct Probe {
    std::size_t plan, shot;
    Measure measure;
    float offset;
    std::vector<Launch> moved;
  };
  std::vector<Probe> probes;
  for (std::size_t p = 0; p < plans.size(); ++p)
    for (std::size_t i = 0; i < plans[p].size(); ++i) {
      float fullDrag = fullDrags[static_cast<std::size_t>(plans[p][i].ball)];
      float percent = StrengthPercent(plans[p][i], fullDrag);
      for (float sign : {-1.0f, 1.0f}) {
        for (float a : kAngleGrid)
          probes.push_back({p, i, Measure::Angle, sign * a, Moved(plans[p], i, Measure::Angle, sign * a, fullDrag)});
        for (float d : kStrengthGrid) {
          float to = percent + sign * d;
          if (to <= 0 || to > 100 + 1e-3f) break;
          probes.push_back(
              {p, i, Measure::Strength, sign * d, Moved(plans[p], i, Measure::Strength, sign * d, fullDrag)});
        }
      }
    }
  SearchOptions o;
  o.stage = stage;
  o.assetDir = assetDir;
  o.balls = balls;
  o.attempts = static_cast<long>(probes.size());
  o.workers = workers;
  o.keepClears = true;
  o.planAt = [&probes](std::uint64_t index) { return probes[index].moved; };
  SearchResult result;
  std::string error;
  std::vector<std::vector<ShotTolerance>> out(plans.size());
  for (std::size_t p = 0; p < plans.size(); ++p) out[p].resize(plans[p].size());
  if (!Search(o, result, error)) return out;
  std::set<std::uint64_t> cleared(result.clearing.begin(), result.clearing.end());
  // Per plan, shot, measure and side: grid offsets in rising order, so a side ends at its first miss.
  std::set<std::tuple<std::size_t, std::size_t, int, int>> ended;
  for (std::size_t k = 0; k < probes.size(); ++k) {
    const Probe& probe = probes[k];
    auto side = std::make_tuple(probe.plan, probe.shot, static_cast<int>(probe.measure), probe.offset < 0 ? -1 : 1);
    if (ended.count(side)) continue;
    if (!cleared.count(k)) {
      ended.insert(side);
      continue;
    }
    ShotTolerance& t = out[probe.plan][probe.shot];
    Window& w = probe.measure == Measure::Angle ? t.angle : t.strength;
    (probe.offset < 0 ? w.below : w.above) = std::abs(probe.offset);
  }
  // Full strength has no side above: a longer pull launches the same.
  for (std::size_t p = 0; p < plans.size(); ++p)
    for (std::size_t i = 0; i < plans[p].size(); ++i) {
      float percent = StrengthPercent(plans[p][i], fullDrags[static_cast<std::size_t>(plans[p][i].ball)]);
      if (percent > 100 - 1e-3f) out[p][i].strength.above = 0;
    }
  return out;
}

std::optional<std::size_t> MostReadable(const std::vector<std::vector<Launch>>& plans,
                                        const std::vector<std::vector<ShotTolerance>>& windows,
                                        const ToleranceFloor& floor) {
  std::optional<std::size_t> best;
  auto key = [&](std::size_t p) {
    ShotTolerance n = Narrowest(windows[p]);
    float inFloors = std::min(n.angle.Width() / std::max(floor.angleDegrees, 1e-3f),
                              n.strength.Width() / std::max(floor.strengthPercent, 1e-3f));
    return std::make_tuple(MeetsFloor(n, floor) ? 1 : 0, -static_cast<int>(plans[p].size()), inFloors);
  };
  for (std::size_t p = 0; p < plans.size() && p < windows.size(); ++p)
    if (!best || key(p) > key(*best)) best = p;
  return best;
}

std::vector<Launch> Nudged(const std::vector<Launch>& plan, const FullDrags& fullDrags, std::uint64_t seed,
                           std::uint64_t index) {
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
  std::mt19937 rng(seq);
  std::uniform_real_distribution<float> turn(-4, 4), push(-15, 15);
  std::uniform_int_distribution<int> shift(-15, 15);
  std::vector<Launch> out = plan;
  for (std::size_t i = 0; i < out.size(); ++i) {
    float fullDrag = fullDrags[static_cast<std::size_t>(out[i].ball)];
    out[i] = Moved(out, i, Measure::Angle, turn(rng), fullDrag)[i];
    float percent = StrengthPercent(out[i], fullDrag);
    out[i].dragPixels = std::clamp(percent + push(rng), 3.0f, 100.0f) / 100 * fullDrag;
    // A later shot may not be let go before the one before it was.
    if (i > 0) out[i].frame = std::max(out[i - 1].frame + kDragFrames + 1, out[i].frame + shift(rng));
  }
  return out;
}

std::vector<Launch> Centred(const std::vector<Launch>& plan, const std::vector<ShotTolerance>& shots,
                            const FullDrags& fullDrags) {
  std::vector<Launch> out = plan;
  for (std::size_t i = 0; i < out.size() && i < shots.size(); ++i) {
    float fullDrag = fullDrags[static_cast<std::size_t>(out[i].ball)];
    out[i] = Moved(out, i, Measure::Angle, (shots[i].angle.above - shots[i].angle.below) / 2, fullDrag)[i];
    out[i] = Moved(out, i, Measure::Strength, (shots[i].strength.above - shots[i].strength.below) / 2, fullDrag)[i];
  }
  return out;
}

}  // namespace stagetool
