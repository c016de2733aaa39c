// `stagetool report`: one row per stage file with the piece kinds it uses, its solution,
// how many random launches clear it and whether its replay clears; optionally the same as
// CSV, from which scripts/difficulty-chart draws docs/difficulty.png.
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
  long clears = 0;  // random plans of the samples that clear
  bool replayClears = false;
  // About log10 of "one random plan in N clears": 0 when every plan clears, 1 for one in
  // ten, 3 for one in a thousand. A log scale, since the share of clearing plans falls by
  // factors from stage to stage rather than by steps; a stage no sample cleared reads as
  // one more than the samples, a floor rather than an estimate.
  double Difficulty() const {
    if (samples == 0) return 0;
    return std::log10((samples + 1.0) / (clears + 1.0));
  }
};

struct ReportOptions {
  std::string assetDir;
  std::vector<int> stages;  // empty: every stage file present
  // Random plans are drawn in rounds of `samples` until `minClears` of them cleared or
  // `maxSamples` were tried, so an easy stage is measured quickly and a hard one closely.
  long samples = 2000;
  long minClears = 10;
  long maxSamples = 2000;
  int workers = 1;
};

// The stages asked for (every stage file present when none is), in stage order.
std::vector<StageRow> BuildReport(const ReportOptions& options);
std::string FormatReport(const std::vector<StageRow>& rows);
// One line per stage: stage, group (1..10), difficulty, clears, samples and replay_clears
// (1 or 0), under a header line; scripts/difficulty-chart draws it. False (with a log line)
// when it cannot be written.
bool WriteDifficultyCsv(const std::vector<StageRow>& rows, const std::string& csv);

}  // namespace stagetool
