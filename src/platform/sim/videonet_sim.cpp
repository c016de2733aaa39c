/*
 * Moves each placement round a cycle: Prepare sets a time, Input rolls the dice when it comes and
 * marks the placement ready or prepares it again, Show uses it up, and Input ends the show and
 * prepares it once more. Initialize starts the cycle; before it no placement is ready. The static
 * VideoNet calls reach the latest installed simulation through gCurrent, and reports go to its
 * single listener, if set.
 */
#include "platform/sim/videonet_sim.h"

#include <algorithm>

namespace engine::sim {

namespace {
VideoNetSim* gCurrent = nullptr;
// The placements that get prepared; any other id is never ready, so showing it fails.
constexpr const char* kPlacements[] = {"video", "rewardedVideo"};
}  // namespace

std::shared_ptr<VideoNetSim> VideoNetSim::Install(engine::Engine& engine, AdProfile profile) {
  std::shared_ptr<VideoNetSim> sim(new VideoNetSim(std::move(profile)));
  engine.AddSystem(sim);
  gCurrent = sim.get();
  return sim;
}

VideoNetSim::VideoNetSim(AdProfile profile) : profile_(std::move(profile)), dice_(profile_) {}

VideoNetSim::~VideoNetSim() {
  if (gCurrent == this) gCurrent = nullptr;
}

// Only the first call counts; a later one changes neither the game id nor the preparations.
void VideoNetSim::Initialize(std::string_view gameId) {
  if (initialized_) return;
  initialized_ = true;
  gameId_ = std::string(gameId);
  for (const char* id : kPlacements) Prepare(id);
}

void VideoNetSim::Prepare(const std::string& id) {
  Placement& p = placements_[id];
  p.ready = false;
  p.preparedAt = clock_ + profile_.loadSeconds;
}

bool VideoNetSim::IsReady(std::string_view placementId) const {
  auto it = placements_.find(placementId);
  return it != placements_.end() && it->second.ready;
}

// A call during another show is dropped without a report. A placement that is not ready reports
// Failed from inside this call, and a start is likewise reported before it returns.
void VideoNetSim::Show(std::string_view placementId) {
  if (!showing_.empty()) return;
  if (!IsReady(placementId)) {
    if (listener_) listener_->OnVideoNetFinish(std::string(placementId), engine::videonet::ShowResult::Failed);
    return;
  }
  showing_ = std::string(placementId);
  placements_[showing_].ready = false;
  const bool skipped = dice_.Skips();
  showResult_ = skipped ? engine::videonet::ShowResult::Skipped : engine::videonet::ShowResult::Finished;
  // With adSeconds at 30 and the clock at 10, a skipped show ends at 25 and a full one at 40.
  showEndsAt_ = clock_ + (skipped ? profile_.adSeconds / 2 : profile_.adSeconds);
  if (listener_) listener_->OnVideoNetStart(showing_);
}

std::optional<ScreenAd> VideoNetSim::screenAd() const {
  if (showing_.empty()) return std::nullopt;
  return ScreenAd{"VideoNet", static_cast<float>(std::max(0.0, showEndsAt_ - clock_))};
}

// Only rewrites the result and end time; the next Input ends the show and tells the listener.
void VideoNetSim::CloseEarly() {
  if (showing_.empty()) return;
  showResult_ = engine::videonet::ShowResult::Skipped;
  showEndsAt_ = clock_;
}

void VideoNetSim::Input(engine::Engine& engine) {
  clock_ += engine.unscaledDeltaTime();
  for (auto& [id, p] : placements_) {
    if (p.preparedAt < 0 || p.preparedAt > clock_) continue;
    // Marks the preparation as answered, so the dice are rolled once for it. A failed roll sets a
    // new time through Prepare, which repeats the attempt every loadSeconds or so until one fills.
    p.preparedAt = -1;
    if (dice_.Fills()) {
      p.ready = true;
      if (listener_) listener_->OnVideoNetReady(id);
    } else {
      if (listener_) listener_->OnVideoNetError(id + ": " + profile_.failureMessage);
      // The id is already in the map, so this adds no element while the loop runs over it.
      Prepare(id);
    }
  }
  if (!showing_.empty() && showEndsAt_ <= clock_) {
    // Emptied before the listener hears of the finish, so it can show another ready placement from
    // that call; the id is kept for the report.
    const std::string id = std::exchange(showing_, {});
    Prepare(id);
    if (listener_) listener_->OnVideoNetFinish(id, showResult_);
  }
}

}  // namespace engine::sim

namespace engine::videonet {

const char* ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "Failed";
    case ShowResult::Skipped:
      return "Skipped";
    case ShowResult::Finished:
      return "Finished";
  }
  return "Failed";
}

// The listener is stored in the simulation itself, so setting one before an install has no effect.
void VideoNet::SetListener(Listener* listener) {
  if (engine::sim::gCurrent) engine::sim::gCurrent->SetListener(listener);
}
// Removes the listener only if it is the current one, so an old listener signing off leaves its
// successor in place.
void VideoNet::RemoveListener(Listener* listener) {
  if (engine::sim::gCurrent && engine::sim::gCurrent->listener() == listener)
    engine::sim::gCurrent->SetListener(nullptr);
}
void VideoNet::Initialize(std::string_view gameId, bool) {
  if (!engine::sim::gCurrent) {
    engine::Log("No VideoNet SDK in this run");
    return;
  }
  engine::sim::gCurrent->Initialize(gameId);
}
bool VideoNet::IsReady(std::string_view placementId) {
  return engine::sim::gCurrent && engine::sim::gCurrent->IsReady(placementId);
}
void VideoNet::Show(std::string_view placementId) {
  if (engine::sim::gCurrent) engine::sim::gCurrent->Show(placementId);
}

}  // namespace engine::videonet
