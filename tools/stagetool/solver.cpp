#include "solver.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <sstream>

#include "common/stages.h"
#include "stage_names.h"

namespace stagetool {

namespace {

// What a worker tells the parent after each attempt.
struct Report {
  std::uint64_t index;
  std::int32_t cleared;
  // Fills the record up to 16 bytes, so that no unset padding goes through the pipe.
  std::int32_t pad;
};

// The reading end of the pipe and the process behind it; -1 marks what has already been closed or
// waited for.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
};

[[noreturn]] void RunWorker(const SearchOptions& o, int worker, int fd) {
  WaitingStage waiting(o.stage, o.assetDir);
  for (long i = worker; i < o.attempts; i += o.workers) {
    auto index = static_cast<std::uint64_t>(o.firstPlan + i);
    std::vector<app::ReplayEvent> events = DragsFor(o.planAt ? o.planAt(index) : RandomPlan(o.seed, index), o.balls);
    int budget = FrameBudget(events);
    std::optional<PlayUI::Outcome> outcome = waiting.PlayForked(events, budget);
    Report r{index, outcome == PlayUI::Outcome::Cleared ? 1 : 0, 0};
    if (write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) break;
  }
  close(fd);
  _exit(0);
}

void StopWorkers(std::vector<Worker>& workers) {
  for (Worker& w : workers) {
    // The test matters: kill with -1 would signal every process the user may signal. All workers
    // are signalled before the first wait, so they end side by side.
    if (w.pid > 0) kill(w.pid, SIGTERM);
  }
  for (Worker& w : workers) {
    if (w.pid > 0) waitpid(w.pid, nullptr, 0);
    if (w.fd >= 0) close(w.fd);
    w = {};
  }
}

}  // namespace

std::vector<Launch> RandomPlan(std::uint64_t seed, std::uint64_t index) {
  // seed_seq keeps 32 bits of each value, so both numbers go in as halves.
  std::seed_seq seq{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(index >> 32)};
  std::mt19937 rng(seq);
  std::uniform_real_distribution<float> angle(0, 360);
  // Past 400 reference pixels every ball of the game is at its strongest; a little beyond
  // keeps full-strength shots as likely as any other.
  std::uniform_real_distribution<float> drag(30, 440);
  std::uniform_int_distribution<int> coin(0, 1);
  std::uniform_int_distribution<int> wait(1, 60);

  std::vector<Launch> plan;
  int first = coin(rng);
  // Braces evaluate from left to right, which fixes the order of the draws; changing it would give
  // old plan numbers other launches.
  plan.push_back({first, angle(rng), drag(rng), kFirstLaunchFrame});
  // About half the plans launch the other ball too, at frame 31 to 90, after the first drag has
  // ended.
  if (coin(rng)) plan.push_back({1 - first, angle(rng), drag(rng), kFirstLaunchFrame + kDragFrames + wait(rng)});
  return plan;
}

bool PlanClears(int stage, const std::string& assetDir, const BallScreens& balls, const std::vector<Launch>& plan) {
  std::vector<app::ReplayEvent> events = DragsFor(plan, balls);
  int budget = FrameBudget(events);
  return PlayAttempt(stage, assetDir, std::move(events), budget).outcome == PlayUI::Outcome::Cleared;
}

bool Search(const SearchOptions& o, SearchResult& result, std::string& error) {
  using Clock = std::chrono::steady_clock;
  auto began = Clock::now();
  result = {};
  std::vector<Worker> workers;
  int count = std::max(1, std::min<int>(o.workers, static_cast<int>(std::max(1L, o.attempts))));
  SearchOptions shared = o;
  shared.workers = count;
  for (int k = 0; k < count; ++k) {
    int fds[2];
    if (pipe(fds) != 0) {
      error = std::string("no pipe for a worker: ") + std::strerror(errno);
      StopWorkers(workers);
      return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
      error = std::string("no worker process: ") + std::strerror(errno);
      close(fds[0]);
      close(fds[1]);
      StopWorkers(workers);
      return false;
    }
    if (pid == 0) {
      close(fds[0]);
      for (Worker& w : workers) close(w.fd);
      RunWorker(shared, k, fds[1]);
    }
    close(fds[1]);
    workers.push_back({pid, fds[0]});
  }

  auto lastReport = Clock::now();
  int open = count;
  while (open > 0) {
    std::vector<pollfd> polls;
    for (Worker& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    poll(polls.data(), polls.size(), 200);
    for (pollfd& p : polls) {
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      Report r;
      ssize_t got = read(p.fd, &r, sizeof r);
      if (got == static_cast<ssize_t>(sizeof r)) {
        ++result.totals.attempts;
        if (r.cleared) {
          ++result.totals.clears;
          if (o.keepClears) result.clearing.push_back(r.index);
          if (!result.firstClear || r.index < *result.firstClear) result.firstClear = r.index;
        }
        continue;
      }
      // The worker is done (or died): its pipe is closed.
      for (Worker& w : workers)
        if (w.fd == p.fd) {
          close(w.fd);
          w.fd = -1;
          waitpid(w.pid, nullptr, 0);
          w.pid = -1;
        }
      --open;
    }
    result.totals.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (o.onProgress && Clock::now() - lastReport > std::chrono::milliseconds(250)) {
      o.onProgress(result.totals);
      lastReport = Clock::now();
    }
    if (o.stopAtFirstClear && result.firstClear) break;
    if (o.enoughClears > 0 && result.totals.clears >= o.enoughClears) break;
  }
  StopWorkers(workers);
  result.totals.seconds = std::chrono::duration<double>(Clock::now() - began).count();
  if (o.onProgress) o.onProgress(result.totals);
  return true;
}

std::string ReplayText(int stage, const std::vector<Launch>& plan, const BallScreens& balls) {
  std::ostringstream s;
  s << "# Stage " << stages::SceneName(stage) << ", cleared with --play " << stage << " on a " << kScreenWidth << "x"
    << kScreenHeight << " screen: found by stagetool solve (";
  for (std::size_t i = 0; i < plan.size(); ++i)
    s << (i ? "; " : "") << "ball " << plan[i].ball + 1 << " at " << std::lround(plan[i].angleDegrees) << " degrees, "
      << std::lround(plan[i].dragPixels) << " px";
  s << ").\n";
  for (const app::ReplayEvent& e : DragsFor(plan, balls)) s << app::FormatReplayEvent(e.frame, e.event) << "\n";
  return s.str();
}

}  // namespace stagetool
