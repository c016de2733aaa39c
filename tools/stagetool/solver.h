// The search behind `stagetool solve` and `stagetool report`: random launch plans tried
// on fresh headless games, spread over worker processes (one game per process at a time:
// the game's singletons are process-wide, so games cannot share a process's threads).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attempt.h"

namespace stagetool {

// Plan number `index` of the search seeded with `seed`: one launch, or both balls in either
// order with the second let go up to a second after the first. The same numbers always give
// the same plan, so a worker needs only the index.
std::vector<Launch> RandomPlan(std::uint64_t seed, std::uint64_t index);

struct SearchProgress {
  long attempts = 0;  // attempts finished so far
  long clears = 0;
  double seconds = 0;  // wall time since the search began
  double PerSecond() const { return seconds > 0 ? attempts / seconds : 0; }
};

struct SearchOptions {
  int stage = 0;
  std::string assetDir;
  BallScreens balls;
  std::uint64_t seed = 1;
  long attempts = 0;   // plans to try, at most
  long firstPlan = 0;  // the index of the first of them, so a search can go on where one ended
  int workers = 1;
  bool stopAtFirstClear = false;
  long enoughClears = 0;  // stop once this many plans cleared; 0: never
  // The plan of an index; when empty, RandomPlan(seed, index). The workers are forked
  // copies of the caller, so it may read the caller's data.
  std::function<std::vector<Launch>(std::uint64_t)> planAt;
  // Keep the index of every clearing plan in the result, not only the first.
  bool keepClears = false;
  // Called now and then in the parent while the workers run.
  std::function<void(const SearchProgress&)> onProgress;
};

struct SearchResult {
  SearchProgress totals;
  std::optional<std::uint64_t> firstClear;  // the index of a clearing plan, if one was met
  std::vector<std::uint64_t> clearing;      // with keepClears: every clearing index, in no order
};

// Tries plans firstPlan..firstPlan+attempts-1 of the seed. False (with a reason in `error`) when the workers
// cannot be started.
bool Search(const SearchOptions& options, SearchResult& result, std::string& error);

// One plan played to its outcome.
bool PlanClears(int stage, const std::string& assetDir, const BallScreens& balls, const std::vector<Launch>& plan);

// The replay text of a plan, headed by a comment line.
std::string ReplayText(int stage, const std::vector<Launch>& plan, const BallScreens& balls);

}  // namespace stagetool
