// Runs the monkey (explorer.h) for many sequences and writes a shrunk replay of each break.
//
//   twinorbs_monkey [--sequences N] [--seed S] [--out DIR] [--keep K]
//   twinorbs_monkey --replay FILE...
//
// Sequence i runs from seed S + i. Exits 1 when anything broke.
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "monkey/explorer.h"

namespace {

int PlayReplays(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    monkey::Outcome outcome;
    std::string error;
    if (!in || !monkey::RunReplay(text.str(), outcome, error)) {
      std::cerr << file << ": " << (in ? error : "cannot be read") << "\n";
      status = 2;
      continue;
    }
    if (outcome.broken) {
      std::cout << file << ": broke " << outcome.broken->rule << " at frame " << outcome.broken->frame << ": "
                << outcome.broken->detail << "\n";
      status = std::max(status, 1);
    } else {
      std::cout << file << ": no break in " << outcome.frames << " frames\n";
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Random sequences through the whole game, checked after every frame"};
  long long sequences = 1000;
  std::uint32_t seed = 1;
  std::string out = "monkey-breaks";
  int keep = 5;
  std::vector<std::string> replays;
  app.add_option("--sequences", sequences, "how many sequences")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the first sequence");
  app.add_option("--out", out, "folder for the shrunk replays of breaks");
  app.add_option("--keep", keep, "breaks shrunk and written per rule")->check(CLI::NonNegativeNumber);
  app.add_option("--replay", replays, "play replays written earlier instead")->check(CLI::ExistingFile);
  CLI11_PARSE(app, argc, argv);
  if (!replays.empty()) return PlayReplays(replays);

  const auto start = std::chrono::steady_clock::now();
  std::uint64_t frames = 0;
  std::map<std::string, int> breaks;
  for (long long i = 0; i < sequences; ++i) {
    const auto s = static_cast<std::uint32_t>(seed + i);
    monkey::Sequence sequence;
    monkey::Outcome outcome = monkey::Explore(s, sequence);
    frames += outcome.frames;
    if (!outcome.broken) continue;
    const std::string rule = outcome.broken->rule;
    if (breaks[rule]++ >= keep) continue;
    std::cout << "seed " << s << ": broke " << rule << " at frame " << outcome.broken->frame << ": "
              << outcome.broken->detail << "\n";
    monkey::Sequence shrunk = monkey::Shrink(sequence, rule);
    monkey::Outcome again = monkey::Run(shrunk);
    std::filesystem::create_directories(out);
    const std::string file = out + "/seed-" + std::to_string(s) + ".replay";
    std::ofstream(file) << monkey::ReplayText(shrunk, again);
    std::cout << "  shrunk to " << shrunk.actions.size() << " actions: " << file << "\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int total = 0;
  for (auto& [rule, n] : breaks) total += n;
  std::cout << "monkey: " << sequences << " sequences, " << frames << " frames in " << seconds << " s; " << total
            << " broke";
  for (auto& [rule, n] : breaks) std::cout << " (" << rule << ": " << n << ")";
  std::cout << "\n";
  return total ? 1 : 0;
}
