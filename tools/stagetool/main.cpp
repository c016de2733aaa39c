// stagetool: checks, solves, photographs and reports on the stage files.
//
//   stagetool check FILES...        one line per problem (exit status 1 if any), then
//                                   warnings about stages that play but are odd
//   stagetool solve 1-N             search launches until one clears; writes the replay
//   stagetool solve 1-N --readable  several clearing plans, also near the current solution;
//                                   writes the most readable one, centred in its windows
//   stagetool shot 1-N out.png [--grey grey.png]   the stage as the player sees it
//   stagetool sheet out.png [--grey grey.png]      every stage's shot, ten by ten, numbered
//   stagetool contrast [1-N...] [--floor R]   every piece's and ball's contrast with the
//                                   backdrop behind it (exit status 1 if one is below R)
//   stagetool report [1-N...] [--csv FILE]   a table of the stages, by difficulty group
//   stagetool flight [1-N...]       records the flight of each solution for the hint
//   stagetool tolerance [1-N...]    how far each shot of each replay may stray and still
//                                   clear (exit status 1 if a stage is below its floor)
//   stagetool lines [1-N...] [--angles N] [--shares S...]   aim lines against the flights
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <CLI/CLI.hpp>

#include "common/stages.h"
#include "contrast.h"
#include "line_check.h"
#include "report.h"
#include "sheet.h"
#include "shot.h"
#include "solver.h"
#include "stage_lint.h"
#include "stage_names.h"
#include "tolerance.h"

namespace {

using namespace stagetool;

// The machine is shared: never more than eight workers unless asked.
int DefaultWorkers() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)); }

// Solve hands this to Search as its progress callback. On a terminal one line is redrawn in place;
// otherwise a new line is written once five seconds of search time have passed since the last.
// Both statics live across calls, and the start value of -10 lets the first call print at once.
void ShowProgress(const SearchProgress& p, long total) {
  static const bool terminal = isatty(fileno(stderr));
  static double lastLine = -10;
  if (terminal) {
    constexpr int kWidth = 30;
    // Whole cells of the bar, rounded down: 50000 of 200000 attempts give 30 * 50000 / 200000 = 7.
    // A total of 0 leaves the bar empty instead of dividing by it.
    int filled = total ? static_cast<int>(kWidth * p.attempts / total) : 0;
    std::fprintf(stderr, "\r[%s%s] %ld/%ld attempts, %.0f launches/s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), p.attempts, total, p.PerSecond());
    std::fflush(stderr);
  } else if (p.seconds - lastLine >= 5) {
    std::fprintf(stderr, "%ld/%ld attempts, %.0f launches/s\n", p.attempts, total, p.PerSecond());
    lastLine = p.seconds;
  }
}

// Goes on to the next file after a problem, so one run lists them all. Warnings are printed too
// but leave `bad` alone, and so the exit status.
int Check(const std::vector<std::string>& files) {
  int bad = 0;
  for (const std::string& file : files) {
    std::vector<std::string> warnings;
    for (const std::string& problem : StageFileProblems(file, &warnings)) {
      std::cout << problem << "\n";
      ++bad;
    }
    for (const std::string& warning : warnings) std::cout << warning << "\n";
  }
  // The count itself would not do as an exit status: the system keeps 8 bits of it, so 256
  // problems would read as success.
  return bad ? 1 : 0;
}

int WriteFlights(const std::vector<int>& stageList, const std::string& assetDir) {
  int bad = 0;
  for (int stage : stageList) {
    std::string text, error;
    std::vector<app::ReplayEvent> events;
    if (!engine::ReadFile(SolutionPath(assetDir, stage), text, error) || !app::ParseReplay(text, events, error)) {
      std::cerr << "flight " << stages::SceneName(stage) << ": no readable solution " << error << "\n";
      ++bad;
      continue;
    }
    int budget = FrameBudget(events);
    RecordedFlight recorded = RecordFlight(stage, assetDir, std::move(events), budget);
    if (recorded.outcome != PlayUI::Outcome::Cleared) {
      std::cerr << "flight " << stages::SceneName(stage) << ": its solution does not clear\n";
      ++bad;
      continue;
    }
    std::string path = hint_ghost::FlightPath(assetDir, stages::SceneName(stage)).string();
    std::ofstream out(path);
    out << hint_ghost::FormatFlight(recorded.flight, "Stage " + stages::SceneName(stage) +
                                                         ": both balls as its solution flies them, for the hint; "
                                                         "written by stagetool flight from the replay");
    if (!out) {
      std::cerr << "flight: cannot write " << path << "\n";
      ++bad;
    }
  }
  return bad ? 1 : 0;
}

// Writes a plan as the stage's solution, and the flight of it the hint shows.
int WriteSolution(int stage, const std::string& assetDir, const BallScreens& balls, const std::vector<Launch>& plan) {
  std::string path = SolutionPath(assetDir, stage);
  std::ofstream out(path);
  out << ReplayText(stage, plan, balls);
  out.close();
  if (!out) {
    std::cerr << "solve: cannot write " << path << "\n";
    return 1;
  }
  std::cout << path << "\n";
  return WriteFlights({stage}, assetDir);
}

// A search of the stage's launches from its balls as they wait.
SearchOptions StageSearch(int stage, const std::string& assetDir, const BallScreens& balls, long attempts, int workers,
                          std::uint64_t seed) {
  SearchOptions o;
  o.stage = stage;
  o.assetDir = assetDir;
  o.balls = balls;
  o.seed = seed;
  o.attempts = attempts;
  o.workers = workers;
  return o;
}

int Solve(int stage, const std::string& assetDir, long attempts, int workers, std::uint64_t seed) {
  std::string error;
  auto balls = FindBalls(stage, assetDir, error);
  if (!balls) {
    std::cerr << "solve " << stages::SceneName(stage) << ": " << error << "\n";
    return 1;
  }
  SearchOptions o = StageSearch(stage, assetDir, *balls, attempts, workers, seed);
  o.stopAtFirstClear = true;
  o.onProgress = [attempts](const SearchProgress& p) { ShowProgress(p, attempts); };
  SearchResult result;
  if (!Search(o, result, error)) {
    std::cerr << "solve " << stages::SceneName(stage) << ": " << error << "\n";
    return 1;
  }
  std::fprintf(stderr, "\n%ld launches simulated in %.1f s on %d workers: %.0f launches per second\n",
               result.totals.attempts, result.totals.seconds, workers, result.totals.PerSecond());
  if (!result.firstClear) {
    std::cerr << "solve " << stages::SceneName(stage) << ": no clearing launch in " << result.totals.attempts
              << " attempts\n";
    return 1;
  }
  std::vector<Launch> plan = RandomPlan(seed, *result.firstClear);
  // The written replay is played once more, as the test will play it.
  if (!PlanClears(stage, assetDir, *balls, plan)) {
    std::cerr << "solve " << stages::SceneName(stage) << ": plan " << *result.firstClear << " did not clear again\n";
    return 1;
  }
  return WriteSolution(stage, assetDir, *balls, plan);
}

int SolveReadable(int stage, const std::string& assetDir, long attempts, int workers, std::uint64_t seed) {
  const std::string name = stages::SceneName(stage);
  std::string error;
  FullDrags fullDrags{};
  auto balls = FindBalls(stage, assetDir, error, &fullDrags);
  if (!balls) {
    std::cerr << "solve " << name << ": " << error << "\n";
    return 1;
  }
  std::vector<std::vector<Launch>> plans;
  std::optional<std::vector<Launch>> original;
  if (auto solved = LoadSolution(stage, assetDir, error); solved && PlanClears(stage, assetDir, *balls, solved->plan)) {
    original = solved->plan;
    plans.push_back(solved->plan);
  }
  SearchOptions o = StageSearch(stage, assetDir, *balls, attempts, workers, seed);
  o.keepClears = true;
  o.enoughClears = 8;
  SearchResult result;
  if (!Search(o, result, error)) {
    std::cerr << "solve " << name << ": " << error << "\n";
    return 1;
  }
  std::sort(result.clearing.begin(), result.clearing.end());
  for (std::uint64_t index : result.clearing) plans.push_back(RandomPlan(seed, index));
  if (plans.empty()) {
    std::cerr << "solve " << name << ": no clearing plan in " << result.totals.attempts << " attempts\n";
    return 1;
  }
  const ToleranceFloor floor = FloorFor(stage);
  // Near the plans found, in rounds: the best so far is nudged and what clears joins the list.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::vector<ShotTolerance>> windows =
        ScreenTolerance(stage, assetDir, *balls, fullDrags, plans, workers);
    std::size_t best = *MostReadable(plans, windows, floor);
    std::fprintf(stderr, "solve %s: round %d, %zu plans, the best %zu shot(s), narrowest %.2f deg / %.0f%%\n",
                 name.c_str(), round, plans.size(), plans[best].size(), Narrowest(windows[best]).angle.Width(),
                 Narrowest(windows[best]).strength.Width());
    std::vector<std::vector<Launch>> kept = {plans[best]};
    SearchOptions near = o;
    near.attempts = 400;
    near.enoughClears = 24;
    const std::vector<Launch> centre = plans[best];
    near.planAt = [&](std::uint64_t i) {
      return Nudged(centre, fullDrags, seed + static_cast<std::uint64_t>(round), i);
    };
    SearchResult found;
    if (!Search(near, found, error)) break;
    std::sort(found.clearing.begin(), found.clearing.end());
    // The other plans of the screen go on only if they kept the floor: the list stays short.
    for (std::size_t p = 0; p < plans.size(); ++p)
      if (p != best && MeetsFloor(Narrowest(windows[p]), floor) && kept.size() < 8) kept.push_back(plans[p]);
    for (std::uint64_t i : found.clearing) kept.push_back(near.planAt(i));
    plans = std::move(kept);
  }
  // The few best of the screen, and the solution as it was, are measured in full; each may
  // move to the middle of its windows; the most readable of them is kept.
  std::vector<std::vector<ShotTolerance>> windows = ScreenTolerance(stage, assetDir, *balls, fullDrags, plans, workers);
  std::vector<std::vector<Launch>> finalists;
  if (original) finalists.push_back(*original);
  for (int k = 0; k < 3 && !plans.empty(); ++k) {
    std::size_t best = *MostReadable(plans, windows, floor);
    finalists.push_back(plans[best]);
    plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(best));
    windows.erase(windows.begin() + static_cast<std::ptrdiff_t>(best));
  }
  ToleranceOptions full;
  full.workers = workers;
  full.enoughAngle = 3 * floor.angleDegrees;
  full.enoughStrength = 3 * floor.strengthPercent;
  auto inFloors = [&](const ShotTolerance& n) {
    return std::min(n.angle.Width() / floor.angleDegrees, n.strength.Width() / floor.strengthPercent);
  };
  std::vector<std::vector<ShotTolerance>> measured;
  // Each plan as its replay will hold it, in whole pixels: that is the plan measured.
  auto asWritten = [&](const std::vector<Launch>& plan) { return PlanOf(DragsFor(plan, *balls), *balls); };
  for (std::vector<Launch>& finalist : finalists) {
    finalist = asWritten(finalist);
    std::vector<ShotTolerance> m = MeasureTolerance(stage, assetDir, *balls, fullDrags, finalist, full);
    // The middle of each window alone need not clear with the others moved too, nor keep
    // windows as wide: it is taken only when it is at least as good.
    std::vector<Launch> centred = asWritten(Centred(finalist, m, fullDrags));
    if (PlanClears(stage, assetDir, *balls, centred)) {
      std::vector<ShotTolerance> c = MeasureTolerance(stage, assetDir, *balls, fullDrags, centred, full);
      if (inFloors(Narrowest(c)) >= inFloors(Narrowest(m))) {
        finalist = centred;
        m = c;
      }
    }
    measured.push_back(m);
  }
  std::size_t pick = *MostReadable(finalists, measured, floor);
  std::vector<Launch> chosen = finalists[pick];
  ShotTolerance n = Narrowest(measured[pick]);
  if (!PlanClears(stage, assetDir, *balls, chosen)) {
    std::cerr << "solve " << name << ": the chosen plan did not clear again\n";
    return 1;
  }
  std::fprintf(stderr, "solve %s: chosen %zu shot(s), narrowest %.2f deg / %.0f%% (floor %.1f deg / %.0f%%): %s\n",
               name.c_str(), chosen.size(), n.angle.Width(), n.strength.Width(), floor.angleDegrees,
               floor.strengthPercent, MeetsFloor(n, floor) ? "meets it" : "BELOW");
  return WriteSolution(stage, assetDir, *balls, chosen);
}

int Tolerance(const std::vector<int>& stageList, const std::string& assetDir, int workers, const std::string& csv) {
  ToleranceOptions options;
  options.workers = workers;
  int below = 0;
  std::ofstream table;
  if (!csv.empty()) {
    table.open(csv);
    table << "stage,group,angle_window,strength_window,angle_floor,strength_floor,meets\n";
  }
  std::cout << "| stage | shot | angle window (deg) | strength window (% of full) | floor | meets |\n";
  std::cout << "|---|---|---|---|---|---|\n";
  for (int stage : stageList) {
    std::string error;
    auto solved = LoadSolution(stage, assetDir, error);
    if (!solved) {
      std::cerr << "tolerance " << stages::SceneName(stage) << ": " << error << "\n";
      ++below;
      continue;
    }
    std::vector<ShotTolerance> shots =
        MeasureTolerance(stage, assetDir, solved->balls, solved->fullDrags, solved->plan, options);
    ToleranceFloor floor = FloorFor(stage);
    ShotTolerance narrowest = Narrowest(shots);
    bool meets = MeetsFloor(narrowest, floor);
    if (!meets) ++below;
    if (table.is_open())
      table << stage << ',' << stages::Group(stage) + 1 << ',' << narrowest.angle.Width() << ','
            << narrowest.strength.Width() << ',' << floor.angleDegrees << ',' << floor.strengthPercent << ','
            << (meets ? 1 : 0) << '\n';
    for (std::size_t i = 0; i < shots.size(); ++i) {
      const ShotTolerance& t = shots[i];
      std::printf("| %s | %zu (ball %d) | %.2f (-%.2f/+%.2f) | %.0f (-%.0f/+%.0f) | %.1f deg, %.0f%% | %s |\n",
                  stages::SceneName(stage).c_str(), i + 1, solved->plan[i].ball + 1, t.angle.Width(), t.angle.below,
                  t.angle.above, t.strength.Width(), t.strength.below, t.strength.above, floor.angleDegrees,
                  floor.strengthPercent, meets ? "yes" : "NO");
    }
    std::fflush(stdout);
  }
  if (table.is_open()) {
    table.close();
    if (!table) {
      std::cerr << "tolerance: cannot write " << csv << "\n";
      return 1;
    }
  }
  return below ? 1 : 0;
}

// Each worker checks every `workers`-th stage and sends its lines back through a pipe; the
// table comes out in stage order with the totals under it.
int Lines(const std::vector<int>& stages, const std::string& assetDir, int angles, const std::vector<float>& shares,
          int workers, const std::string& knownFile) {
  const std::vector<LineShot> grid = LineGrid(angles, shares);
  std::vector<std::pair<pid_t, int>> children;
  for (int w = 0; w < workers; ++w) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      FILE* out = fdopen(fds[1], "w");
      for (std::size_t i = static_cast<std::size_t>(w); i < stages.size(); i += static_cast<std::size_t>(workers)) {
        LineCheck c = CheckLines(stages[i], assetDir, grid);
        std::fprintf(out, "%d %d %zu %.4f %s\n", c.stage, c.shots, c.gaps.size(), c.worst, c.error.c_str());
        for (const LineGap& g : c.gaps)
          std::fprintf(out,
                       "%d gap ball %d at %.1f degrees, %.2f of full strength: %.3f apart at (%.2f, %.2f), parting at "
                       "(%.2f, %.2f)|%s\n",
                       c.stage, g.shot.ball, g.shot.degrees, g.shot.strengthShare, g.gap, g.where.x, g.where.y,
                       g.parts.x, g.parts.y, KnownGapLine(c.stage, g).c_str());
      }
      std::fclose(out);
      _exit(0);
    }
    close(fds[1]);
    children.emplace_back(pid, fds[0]);
  }
  std::map<int, std::vector<std::string>> byStage;
  for (auto [pid, fd] : children) {
    FILE* in = fdopen(fd, "r");
    char line[512];
    while (in && std::fgets(line, sizeof line, in)) byStage[std::atoi(line)].push_back(line);
    if (in) std::fclose(in);
    waitpid(pid, nullptr, 0);
  }
  long shots = 0, apart = 0;
  float worst = 0;
  std::ofstream known;
  if (!knownFile.empty()) {
    known.open(knownFile);
    known << kKnownGapsHeader;
  }
  for (const auto& [stage, lines] : byStage) {
    int n = 0;
    std::size_t gaps = 0;
    float w = 0;
    char error[256] = "";
    std::sscanf(lines.front().c_str(), "%*d %d %zu %f %255[^\n]", &n, &gaps, &w, error);
    std::printf("%-6s %5d shots, %4zu apart by more than %.2f, worst %.3f %s\n", stages::SceneName(stage).c_str(), n,
                gaps, kLineTolerance, w, error);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const std::size_t bar = lines[i].find('|');
      std::printf("    %s\n", lines[i].substr(lines[i].find("ball"), bar - lines[i].find("ball")).c_str());
      if (known.is_open()) known << lines[i].substr(bar + 1);
    }
    shots += n;
    apart += static_cast<long>(gaps);
    worst = std::max(worst, w);
  }
  std::printf("all    %5ld shots, %4ld apart by more than %.2f, worst %.3f\n", shots, apart, kLineTolerance, worst);
  if (known.is_open() && !known) {
    std::cerr << "lines: cannot write " << knownFile << "\n";
    return 1;
  }
  return apart ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"stagetool: checks, solves, photographs and reports on Twin Orbs stages"};
  cli.require_subcommand(1);
  cli.fallthrough();
  std::string assetDir = TWINORBS_ASSET_DIR;
  cli.add_option("--assets", assetDir, "the asset folder");
  int workers = DefaultWorkers();
  cli.add_option("-j,--workers", workers, "worker processes")->check(CLI::Range(1, 256));

  std::vector<std::string> files;
  CLI::App* check = cli.add_subcommand("check", "validate stage files");
  check->add_option("files", files, "stage files")->required();

  std::string stageName;
  long attempts = 200000;
  std::uint64_t seed = 1;
  CLI::App* solve = cli.add_subcommand("solve", "search a clearing replay for a stage");
  solve->add_option("stage", stageName, "the stage, 1-N")->required();
  solve->add_option("--attempts", attempts, "give up after this many launch plans")->check(CLI::PositiveNumber);
  solve->add_option("--seed", seed, "the search's seed");
  bool readable = false;
  solve->add_flag("--readable", readable, "keep the most readable of several clearing plans, centred in its windows");

  std::string outPng;
  CLI::App* shot = cli.add_subcommand("shot", "an offscreen screenshot of a stage");
  shot->add_option("stage", stageName, "the stage, 1-N")->required();
  shot->add_option("out", outPng, "the PNG to write")->required();

  CLI::App* sheet = cli.add_subcommand("sheet", "every stage's shot on one picture, ten by ten");
  sheet->add_option("out", outPng, "the PNG to write")->required();
  std::string greyPng;
  for (CLI::App* picture : {shot, sheet})
    picture->add_option("--grey", greyPng, "also write a grey copy of the picture here");

  std::vector<std::string> contrastStages;
  double floor = kContrastFloor;
  CLI::App* contrast = cli.add_subcommand(
      "contrast", "every piece's and ball's contrast with the backdrop (every stage when none is named)");
  contrast->add_option("stages", contrastStages, "stages, 1-N");
  contrast->add_option("--floor", floor, "the lowest contrast ratio that passes")->check(CLI::Range(1.0, 21.0));

  std::string csv;
  ReportOptions reportOptions;
  std::vector<std::string> reportStages;
  CLI::App* report = cli.add_subcommand("report", "a table of the stages (every stage when none is named)");
  report->add_option("stages", reportStages, "stages, 1-N");
  report->add_option("--csv", csv, "also write the difficulty of every stage into this CSV file");
  report->add_option("--samples", reportOptions.samples, "random plans per stage and round")
      ->check(CLI::PositiveNumber);
  report->add_option("--min-clears", reportOptions.minClears, "draw more rounds until this many plans clear");
  report->add_option("--max-samples", reportOptions.maxSamples, "but never more plans than this per stage");

  std::vector<std::string> namedStages;
  CLI::App* tolerance =
      cli.add_subcommand("tolerance", "how far each shot of each solution may stray (every stage when none is named)");
  tolerance->add_option("stages", namedStages, "stages, 1-N");
  tolerance->add_option("--csv", csv, "also write each stage's narrowest windows into this CSV file");

  CLI::App* flight =
      cli.add_subcommand("flight", "record each solution's flight for the hint (every stage when none is named)");
  flight->add_option("stages", namedStages, "stages, 1-N");

  std::vector<std::string> lineStages;
  int angles = 72;
  std::vector<float> shares = {0.15f, 0.3f, 0.5f, 0.75f, 1.0f};
  CLI::App* lines = cli.add_subcommand("lines", "compare the aim lines with the flights (every stage when none)");
  lines->add_option("stages", lineStages, "stages, 1-N");
  lines->add_option("--angles", angles, "aim directions all round")->check(CLI::Range(1, 3600));
  lines->add_option("--shares", shares, "strengths, as shares of the ball's full strength");
  std::string knownFile;
  lines->add_option("--write-known", knownFile, "write the disagreements as the suite's list of known ones");

  CLI11_PARSE(cli, argc, argv);

  std::optional<int> stage;
  if (*solve || *shot) {
    stage = stages::ParseSceneName(stageName);
    if (!stage) {
      std::cerr << "'" << stageName << "' is not a stage; stages are 1-1 to 1-100\n";
      return 2;
    }
  }
  std::vector<int> contrastList, lineList, namedList;
  for (auto [names, list] : {std::pair{&reportStages, &reportOptions.stages}, std::pair{&contrastStages, &contrastList},
                             std::pair{&lineStages, &lineList}, std::pair{&namedStages, &namedList}})
    for (const std::string& name : *names) {
      std::optional<int> n = stages::ParseSceneName(name);
      if (!n) {
        std::cerr << "'" << name << "' is not a stage; stages are 1-1 to 1-100\n";
        return 2;
      }
      list->push_back(*n);
    }
  if (*lines) {
    if (lineList.empty())
      for (int n = 1; n <= stages::kLastStage; ++n) lineList.push_back(n);
    return Lines(lineList, assetDir, angles, shares, workers, knownFile);
  }
  if (*check) return Check(files);
  if (*solve && readable) return SolveReadable(*stage, assetDir, attempts, workers, seed);
  if (*solve) return Solve(*stage, assetDir, attempts, workers, seed);
  if (*shot || *sheet) {
    const int status = *shot ? TakeShot(*stage, assetDir, outPng) : MakeSheet(assetDir, outPng, workers);
    if (status == 0 && !greyPng.empty() && !WriteGreyCopy(outPng, greyPng)) {
      std::cerr << "cannot write the grey copy " << greyPng << "\n";
      return 1;
    }
    return status;
  }
  if (*contrast) {
    if (contrastList.empty())
      for (int n = 1; n <= stages::kLastStage; ++n) contrastList.push_back(n);
    return RunContrast(contrastList, assetDir, floor, workers);
  }
  if (*tolerance || *flight) {
    if (namedList.empty())
      for (int n = 1; n <= stages::kLastStage; ++n) namedList.push_back(n);
    return *tolerance ? Tolerance(namedList, assetDir, workers, csv) : WriteFlights(namedList, assetDir);
  }
  reportOptions.assetDir = assetDir;
  reportOptions.workers = workers;
  std::vector<StageRow> rows = BuildReport(reportOptions);
  std::cout << FormatReport(rows);
  if (!csv.empty() && !WriteDifficultyCsv(rows, csv)) return 1;
  for (const StageRow& r : rows)
    if (!r.replayClears) return 1;
  return 0;
}
