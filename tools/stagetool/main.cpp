// stagetool: checks, solves, photographs and reports on the stage files.
//
//   stagetool check FILES...        one line per problem (exit status 1 if any), then
//                                   warnings about stages that play but are odd
//   stagetool solve 1-N             search launches until one clears; writes the replay
//   stagetool shot 1-N out.png      the stage as the player sees it
//   stagetool sheet out.png         every stage's shot, ten by ten, numbered
//   stagetool report [1-N...] [--csv FILE]   a table of the stages, by difficulty group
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
#include "line_check.h"
#include "report.h"
#include "sheet.h"
#include "shot.h"
#include "solver.h"
#include "stage_lint.h"
#include "stage_names.h"

namespace {

using namespace stagetool;

int DefaultWorkers() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void ShowProgress(const SearchProgress& p, long total) {
  static const bool terminal = isatty(fileno(stderr));
  static double lastLine = -10;
  if (terminal) {
    constexpr int kWidth = 30;
    int filled = total ? static_cast<int>(kWidth * p.attempts / total) : 0;
    std::fprintf(stderr, "\r[%s%s] %ld/%ld attempts, %.0f launches/s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), p.attempts, total, p.PerSecond());
    std::fflush(stderr);
  } else if (p.seconds - lastLine >= 5) {
    std::fprintf(stderr, "%ld/%ld attempts, %.0f launches/s\n", p.attempts, total, p.PerSecond());
    lastLine = p.seconds;
  }
}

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
  return bad ? 1 : 0;
}

int Solve(int stage, const std::string& assetDir, long attempts, int workers, std::uint64_t seed) {
  std::string error;
  auto balls = FindBalls(stage, assetDir, error);
  if (!balls) {
    std::cerr << "solve " << stages::SceneName(stage) << ": " << error << "\n";
    return 1;
  }
  SearchOptions o;
  o.stage = stage;
  o.assetDir = assetDir;
  o.balls = *balls;
  o.seed = seed;
  o.attempts = attempts;
  o.workers = workers;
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
  std::string path = SolutionPath(assetDir, stage);
  std::ofstream out(path);
  out << ReplayText(stage, plan, *balls);
  if (!out) {
    std::cerr << "solve: cannot write " << path << "\n";
    return 1;
  }
  std::cout << path << "\n";
  return 0;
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
          std::fprintf(out, "%d gap ball %d at %.1f degrees, %.2f of full strength: %.3f apart at (%.2f, %.2f)|%s\n",
                       c.stage, g.shot.ball, g.shot.degrees, g.shot.strengthShare, g.gap, g.where.x, g.where.y,
                       KnownGapLine(c.stage, g).c_str());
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

  std::string outPng;
  CLI::App* shot = cli.add_subcommand("shot", "an offscreen screenshot of a stage");
  shot->add_option("stage", stageName, "the stage, 1-N")->required();
  shot->add_option("out", outPng, "the PNG to write")->required();

  CLI::App* sheet = cli.add_subcommand("sheet", "every stage's shot on one picture, ten by ten");
  sheet->add_option("out", outPng, "the PNG to write")->required();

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
  for (const std::string& name : reportStages) {
    std::optional<int> n = stages::ParseSceneName(name);
    if (!n) {
      std::cerr << "'" << name << "' is not a stage; stages are 1-1 to 1-100\n";
      return 2;
    }
    reportOptions.stages.push_back(*n);
  }
  if (*lines) {
    std::vector<int> chosen;
    for (const std::string& name : lineStages) {
      std::optional<int> n = stages::ParseSceneName(name);
      if (!n) {
        std::cerr << "'" << name << "' is not a stage; stages are 1-1 to 1-100\n";
        return 2;
      }
      chosen.push_back(*n);
    }
    if (chosen.empty())
      for (int n = 1; n <= stages::kLastStage; ++n) chosen.push_back(n);
    return Lines(chosen, assetDir, angles, shares, workers, knownFile);
  }
  if (*check) return Check(files);
  if (*solve) return Solve(*stage, assetDir, attempts, workers, seed);
  if (*shot) return TakeShot(*stage, assetDir, outPng);
  if (*sheet) return MakeSheet(assetDir, outPng, workers);
  reportOptions.assetDir = assetDir;
  reportOptions.workers = workers;
  std::vector<StageRow> rows = BuildReport(reportOptions);
  std::cout << FormatReport(rows);
  if (!csv.empty() && !WriteDifficultyCsv(rows, csv)) return 1;
  for (const StageRow& r : rows)
    if (!r.replayClears) return 1;
  return 0;
}
