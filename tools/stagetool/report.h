// `stagetool report`: one row per stage file with the piece kinds it uses, its solution,
// how many random launches clear it and whether its replay clears; optionally a chart of
// the difficulty of every stage.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace stagetool {

struct StageRow {
  int stage = 0;
  std::vector<std::string> kinds;  // piece kinds used, in kind order
  int launches = 0;                // launches in the solution; 0: no solution file
  int frames = 0;                  // the solution's last input frame
  long samples = 0;
  long clears = 0;                 // random plans of the samples that clear
  bool replayClears = false;
  // 0 when every random plan clears, 1 when none does; on a log scale, since the share of
  // clearing plans falls by factors from stage to stage rather than by steps.
  double Difficulty() const {
    if (samples == 0) return 1.0;
    return std::log10((samples + 1.0) / (clears + 1.0)) / std::log10(samples + 1.0);
  }
};

struct ReportOptions {
  std::string assetDir;
  long samples = 200;
  int workers = 1;
};

// Every stage file present, in stage order.
std::vector<StageRow> BuildReport(const ReportOptions& options);
std::string FormatReport(const std::vector<StageRow>& rows);
// A bar per stage 1..100, taller for harder; false (with a log line) when it cannot be written.
bool PlotDifficulty(const std::vector<StageRow>& rows, const std::string& png);

}  // namespace stagetool
