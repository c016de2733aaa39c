// The stage tool's attempts: one random launch plan on stage 1-5 (a bouncer and walls;
// most plans run out their ten seconds, the dearest kind of attempt), played to its outcome.
//
// BM_AttemptFreshGame builds a new game, loads the menus and the stage for each attempt;
// BM_AttemptForked plays each in a forked copy of a game waiting at the first launch frame,
// as `stagetool solve` does; BM_Search is the whole search over N worker processes. The
// items-per-second figure is attempts (launch plans) per second.
#include <benchmark/benchmark.h>

#include <thread>

#include "stagetool/attempt.h"
#include "stagetool/solver.h"

namespace {

constexpr int kStage = 5;

stagetool::BallScreens Balls() {
  std::string error;
  auto balls = stagetool::FindBalls(kStage, TWINORBS_ASSET_DIR, error);
  if (!balls) throw std::runtime_error(error);
  return *balls;
}

void BM_AttemptFreshGame(benchmark::State& state) {
  stagetool::BallScreens balls = Balls();
  std::uint64_t index = 0;
  for (auto _ : state) {
    auto events = stagetool::DragsFor(stagetool::RandomPlan(1, index++), balls);
    int budget = stagetool::FrameBudget(events);
    benchmark::DoNotOptimize(stagetool::PlayAttempt(kStage, TWINORBS_ASSET_DIR, std::move(events), budget));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AttemptFreshGame)->Unit(benchmark::kMillisecond);

void BM_AttemptForked(benchmark::State& state) {
  stagetool::BallScreens balls = Balls();
  stagetool::WaitingStage waiting(kStage, TWINORBS_ASSET_DIR);
  std::uint64_t index = 0;
  for (auto _ : state) {
    auto events = stagetool::DragsFor(stagetool::RandomPlan(1, index++), balls);
    benchmark::DoNotOptimize(waiting.PlayForked(events, stagetool::FrameBudget(events)));
  }
  state.SetItemsProcessed(state.iterations());
}
// Real time: the attempt runs in the child, which the parent's CPU time does not count.
BENCHMARK(BM_AttemptForked)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Search(benchmark::State& state, int workers) {
  stagetool::SearchOptions o;
  o.stage = kStage;
  o.assetDir = TWINORBS_ASSET_DIR;
  o.balls = Balls();
  o.workers = workers;
  o.attempts = 40L * o.workers;
  long attempts = 0;
  for (auto _ : state) {
    stagetool::SearchResult result;
    std::string error;
    if (!stagetool::Search(o, result, error)) state.SkipWithError(error.c_str());
    attempts += result.totals.attempts;
  }
  state.SetItemsProcessed(attempts);
}
BENCHMARK_CAPTURE(BM_Search, one_core, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(BM_Search, all_cores, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
