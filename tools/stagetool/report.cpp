#include "report.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "attempt.h"
#include "common/stages.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/stage_start.h"
#include "solver.h"
#include "stage_names.h"

namespace stagetool {

namespace {

// The seed of the difficulty estimate: the same for every stage and every run, so two
// reports compare.
constexpr std::uint64_t kSampleSeed = 7;

std::vector<std::string> KindsUsed(const nlohmann::json& scene) {
  std::set<int> kinds;
  bool moving = false, rotating = false, blocks = false;
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
    if (o.contains("components"))
      for (const auto& c : o["components"]) {
        std::string type = c.value("type", "");
        if (type == "Landmark") {
          kinds.insert(c.value("mTYPE", 0));
          // A piece of several blocks: its children carry the colliders.
          if (o.contains("children") && !o["children"].empty()) blocks = true;
        }
        if (type == "PingPongMover") moving = true;
        if (type == "SimpleRotator") rotating = true;
      }
    if (o.contains("children"))
      for (const auto& child : o["children"]) visit(child);
  };
  if (scene.contains("objects"))
    for (const auto& o : scene["objects"]) visit(o);
  std::vector<std::string> out;
  for (int k : kinds) out.push_back(KindName(k));
  if (blocks) out.push_back("blocks");
  if (moving) out.push_back("moving");
  if (rotating) out.push_back("rotating");
  return out;
}

}  // namespace

std::vector<StageRow> BuildReport(const ReportOptions& options) {
  std::vector<StageRow> rows;
  std::vector<int> stages = options.stages;
  if (stages.empty())
    for (int stage = 1; stage <= stages::kLastStage; ++stage) stages.push_back(stage);
  for (int stage : stages) {
    std::string text, error;
    if (!engine::ReadFile(StagePath(options.assetDir, stage), text, error)) continue;
    StageRow row;
    row.stage = stage;
    nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
    if (!scene.is_discarded()) row.kinds = KindsUsed(scene);

    std::string replay;
    std::vector<app::ReplayEvent> events;
    if (engine::ReadFile(SolutionPath(options.assetDir, stage), replay, error) &&
        app::ParseReplay(replay, events, error) && !events.empty()) {
      for (const app::ReplayEvent& e : events)
        if (e.event.kind == engine::InputEvent::Kind::Touch && e.event.touch.phase == engine::TouchPhase::Began)
          ++row.launches;
      row.frames = static_cast<int>(events.back().frame);
      int budget = FrameBudget(events);
      row.replayClears =
          PlayAttempt(stage, options.assetDir, std::move(events), budget).outcome == PlayUI::Outcome::Cleared;
    }

    if (auto balls = FindBalls(stage, options.assetDir, error)) {
      SearchOptions search;
      search.stage = stage;
      search.assetDir = options.assetDir;
      search.balls = *balls;
      search.seed = kSampleSeed;
      search.workers = options.workers;
      while (row.samples < std::max(options.samples, 1L) ||
             (row.clears < options.minClears && row.samples < options.maxSamples)) {
        search.firstPlan = row.samples;
        search.attempts = std::max(1L, options.samples);
        SearchResult result;
        if (!Search(search, result, error)) break;
        row.samples += result.totals.attempts;
        row.clears += result.totals.clears;
      }
    }
    std::fprintf(stderr, "report: %s done (%ld of %ld random plans clear)\n", stages::SceneName(stage).c_str(),
                 row.clears, row.samples);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatReport(const std::vector<StageRow>& rows) {
  std::ostringstream s;
  s << "| stage | pieces | launches | frames | random clears | difficulty | replay |\n";
  s << "|---|---|---|---|---|---|---|\n";
  double groupSum = 0;
  int groupCount = 0;
  auto groupLine = [&](int group) {
    s << "| group " << group << " | | | | | **" << std::fixed << std::setprecision(2) << groupSum / groupCount
      << "** (mean) | |\n";
    groupSum = 0;
    groupCount = 0;
  };
  for (const StageRow& r : rows) {
    std::string kinds;
    for (const std::string& k : r.kinds) kinds += (kinds.empty() ? "" : ", ") + k;
    s << "| " << stages::SceneName(r.stage) << " | " << kinds << " | " << r.launches << " | " << r.frames << " | "
      << r.clears << "/" << r.samples << " | " << std::fixed << std::setprecision(2) << r.Difficulty() << " | "
      << (r.replayClears ? "clears" : "FAILS") << " |\n";
    groupSum += r.Difficulty();
    ++groupCount;
    // Stages 1 to 10 give 0 and stage 11 gives 1. The next row is looked at only when this is not
    // the last. A group gets one mean line as long as its stages stand next to each other.
    bool lastOfGroup = &r == &rows.back() || (r.stage - 1) / 10 != ((&r + 1)->stage - 1) / 10;
    if (lastOfGroup) groupLine((r.stage - 1) / 10 + 1);
  }
  return s.str();
}

bool WriteDifficultyCsv(const std::vector<StageRow>& rows, const std::string& csv) {
  std::ofstream out(csv);
  out << "stage,group,difficulty,clears,samples,replay_clears\n";
  for (const StageRow& r : rows)
    out << r.stage << ',' << stages::Group(r.stage) + 1 << ',' << std::fixed << std::setprecision(3) << r.Difficulty()
        << ',' << r.clears << ',' << r.samples << ',' << (r.replayClears ? 1 : 0) << '\n';
  // Pushes buffered text out first, so that a full disk shows up in the check below.
  out.flush();
  if (!out) {
    std::fprintf(stderr, "report: cannot write %s\n", csv.c_str());
    return false;
  }
  return true;
}

}  // namespace stagetool
