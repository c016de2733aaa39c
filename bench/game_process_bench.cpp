// The game binary as a player starts it. BM_StartupToTitle times a start from the spawn of
// the process to the line --profile-startup prints once the title's first frame is drawn:
// windowed on an Xvfb display this benchmark starts (or through SDL's offscreen driver
// when there is no Xvfb), without the start page, with the JVM; its counters are the
// game's own phases. BM_TitleCpu keeps the title up in that window and takes the game's
// processor time per second. BM_TitleMemoryAfterTenStages plays stages 1 to 10 headless from the
// title and returns to it (bench/ten_stages.replay) and reports the peak resident memory of
// the process, with the JVM and without (--no-java).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A fresh folder for the save file of one run, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "twinorbs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Run {
  bool ok = false;
  std::string output;                     // everything the game printed
  std::optional<double> secondsToMarker;  // from the spawn to the first line holding the marker
  double seconds = 0;                     // from the spawn to the exit
  long peakKb = 0;                        // the game's resident high-water mark
  double cpuSeconds = 0;                  // user and system time of the game
};

std::vector<std::string> WithEnvironment(const std::map<std::string, std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
  return env;
}

// The resident high-water mark of the process image `pid` runs now, 0 once it is gone.
// Unlike the ru_maxrss that wait4 reports, it leaves out what the benchmark itself held
// when it spawned the game (Linux hands a process's high-water mark on across exec).
long HighWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs the game with `args`, its output read through a pipe as it comes.
Run RunGame(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            const std::string& marker = "") {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> argv = {TWINORBS_GAME_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> envStrings = WithEnvironment(env);
  for (auto& e : envStrings) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  // The output as it comes, and the game's peak memory read every 20 ms meanwhile.
  char buffer[4096];
  pollfd output{out[0], POLLIN, 0};
  for (;;) {
    run.peakKb = std::max(run.peakKb, HighWaterKb(pid));
    if (poll(&output, 1, 20) == 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
    if (!marker.empty() && !run.secondsToMarker && run.output.find(marker) != std::string::npos)
      run.secondsToMarker = std::chrono::duration<double>(Clock::now() - start).count();
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// An Xvfb display for the benchmarks' windows, started at the first need and stopped at
// exit. Empty name when Xvfb cannot be started.
class VirtualDisplay {
 public:
  static const std::string& Name() {
    static VirtualDisplay display;
    return display.name_;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    int fd[2];
    if (pipe(fd) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fd[0]);
    std::string displayFd = std::to_string(fd[1]);
    // -noreset: a server that resets as one game's window closes can refuse the next game.
    std::vector<std::string> argv = {"Xvfb",         "-displayfd", displayFd, "-screen", "0",
                                     "1920x1080x24", "-nolisten",  "tcp",     "-noreset"};
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(fd[0]);
      return;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    char c;
    while (read(fd[0], &c, 1) == 1 && std::isdigit(static_cast<unsigned char>(c))) number += c;
    close(fd[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  pid_t pid_ = 0;
  std::string name_;
};

constexpr char kTitleDrawn[] = "startup: title drawn after";

// "startup: java   106.5 ms" lines into {"java", 106.5}.
std::map<std::string, double> Phases(const std::string& output) {
  std::map<std::string, double> phases;
  std::size_t at = 0;
  while ((at = output.find("startup: ", at)) != std::string::npos) {
    const std::size_t end = output.find('\n', at);
    const std::string line = output.substr(at + 9, end - at - 9);
    at = end;
    const std::size_t ms = line.rfind(" ms");
    const std::size_t value = line.find_last_of(' ', ms - 1);
    if (ms == std::string::npos || value == std::string::npos) continue;
    std::string name = line.substr(0, line.find_last_not_of(' ', value) + 1);
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    phases[name] = std::atof(line.c_str() + value);
  }
  return phases;
}

void BM_StartupToTitle(benchmark::State& state) {
  const std::string& display = VirtualDisplay::Name();
  for (auto _ : state) {
    ScratchDir dir;
    std::vector<std::string> args = {
        "--no-webview", "--profile-startup", "--frames", "2", "--store", (dir.path() / "prefs.db").string()};
    std::map<std::string, std::string> env;
    if (display.empty()) {
      args.insert(args.end(),
                  {"--headless", "--size", "1280x720", "--screenshot", (dir.path() / "title.png").string()});
    } else {
      env["DISPLAY"] = display;
    }
    const Run run = RunGame(args, env, kTitleDrawn);
    if (!run.ok || !run.secondsToMarker) {
      state.SkipWithError("the game did not draw its title");
      return;
    }
    state.SetIterationTime(*run.secondsToMarker);
    for (const auto& [phase, ms] : Phases(run.output)) state.counters[phase + "_ms"] = ms;
  }
  state.SetLabel(display.empty() ? "offscreen driver" : "Xvfb window");
}
BENCHMARK(BM_StartupToTitle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The title in a window for ten seconds of frames: the processor time the game takes per
// second of wall time (100 is one core busy) and the frames it drew per second. The start
// counts in both, which the length of the run keeps small.
void BM_TitleCpu(benchmark::State& state) {
  const std::string& display = VirtualDisplay::Name();
  if (display.empty()) {
    state.SkipWithError("needs Xvfb: a window whose swap does not wait for a display");
    return;
  }
  constexpr int kFrames = 600;
  for (auto _ : state) {
    ScratchDir dir;
    const Run run = RunGame({"--no-webview", "--no-java", "--frames", std::to_string(kFrames), "--store",
                             (dir.path() / "prefs.db").string()},
                            {{"DISPLAY", display}});
    if (!run.ok || run.seconds <= 0) {
      state.SkipWithError("the game failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["cpu_percent"] = 100 * run.cpuSeconds / run.seconds;
    state.counters["fps"] = kFrames / run.seconds;
  }
  state.SetLabel("Xvfb window");
}
BENCHMARK(BM_TitleCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The dump at exit: stage 11 reached, and no stage scene loaded any more.
bool BackAtTitleAfterTenStages(const fs::path& dump) {
  std::ifstream in(dump);
  const nlohmann::json state = nlohmann::json::parse(in, nullptr, false);
  if (state.is_discarded() || state["store"].value("clearStage", 0) != 11) return false;
  for (const auto& scene : state["scenes"])
    if (scene.value("name", "").starts_with("1-")) return false;
  return true;
}

void BM_TitleMemoryAfterTenStages(benchmark::State& state) {
  const bool java = state.range(0) != 0;
  for (auto _ : state) {
    ScratchDir dir;
    std::vector<std::string> args = {"--headless",
                                     "--replay",
                                     std::string(TWINORBS_BENCH_DIR) + "/ten_stages.replay",
                                     "--frames",
                                     "2600",
                                     "--store",
                                     (dir.path() / "prefs.db").string(),
                                     "--dump",
                                     (dir.path() / "state.json").string()};
    if (!java) args.push_back("--no-java");
    const Run run = RunGame(args, {});
    if (!run.ok) {
      state.SkipWithError("the game failed");
      return;
    }
    if (!BackAtTitleAfterTenStages(dir.path() / "state.json")) {
      state.SkipWithError("the replay did not clear ten stages and return to the title");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = static_cast<double>(run.peakKb) / 1024.0;
  }
  state.SetLabel(java ? "with the JVM" : "--no-java");
}
// The first minute after start, headless with the JVM and a save file: the ten stages'
// replay, then the title, for 3,600 frames. Its counters are the slowest frame after the
// first (which loads the title and belongs to start-up), in wall time and in the game's
// main-thread processor time, which a loaded machine stretches far less.
void BM_FirstMinuteFrames(benchmark::State& state) {
  for (auto _ : state) {
    ScratchDir dir;
    const Run run = RunGame({"--headless", "--replay", std::string(TWINORBS_BENCH_DIR) + "/ten_stages.replay",
                             "--frames", "3600", "--profile-frames", "--store", (dir.path() / "prefs.db").string()},
                            {});
    long frames = 0, wallFrame = 0, cpuFrame = 0;
    double wallMs = 0, cpuMs = 0;
    const std::size_t at = run.output.find("frames: ");
    if (!run.ok || at == std::string::npos ||
        std::sscanf(run.output.c_str() + at,
                    "frames: %ld, slowest %lf ms (frame %ld), most processor time %lf ms (frame %ld)", &frames, &wallMs,
                    &wallFrame, &cpuMs, &cpuFrame) != 5) {
      state.SkipWithError("the game failed or printed no frame profile");
      return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["slowest_ms"] = wallMs;
    state.counters["slowest_frame"] = static_cast<double>(wallFrame);
    state.counters["slowest_cpu_ms"] = cpuMs;
    state.counters["slowest_cpu_frame"] = static_cast<double>(cpuFrame);
  }
}
BENCHMARK(BM_FirstMinuteFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK(BM_TitleMemoryAfterTenStages)
    ->ArgName("java")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
