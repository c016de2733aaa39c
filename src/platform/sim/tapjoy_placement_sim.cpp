#include "platform/sim/tapjoy_placement_sim.h"

#include <algorithm>

namespace engine {

// What the simulation keeps inside a placement: whether content is ready.
struct TapjoySdkAccess {
  static bool& ContentReady(TJPlacement& placement) { return placement.contentReady_; }
};

}  // namespace engine

namespace engine::sim {

namespace {
// The latest install. The destructor clears it only if it still points to itself, so the end of an
// older simulation does not unhook a newer one.
TapjoyPlacementSim* gCurrent = nullptr;
}  // namespace

std::shared_ptr<TapjoyPlacementSim> TapjoyPlacementSim::Install(engine::Engine& engine, AdProfile profile) {
  std::shared_ptr<TapjoyPlacementSim> sim(new TapjoyPlacementSim(std::move(profile)));
  engine.AddSystem(sim);
  gCurrent = sim.get();
  return sim;
}

TapjoyPlacementSim::TapjoyPlacementSim(AdProfile profile) : profile_(std::move(profile)), dice_(profile_) {}

TapjoyPlacementSim::~TapjoyPlacementSim() {
  if (gCurrent == this) gCurrent = nullptr;
}

void TapjoyPlacementSim::RequestContent(engine::TJPlacement& placement) {
  TapjoySdkAccess::ContentReady(placement) = false;
  const bool connected = engine::Tapjoy::IsConnected();
  const bool fills = connected && dice_.Fills();
  pending_.push_back(
      {clock_ + (connected ? profile_.loadSeconds : 0), placement.shared_from_this(), What::Answer, fills});
}

void TapjoyPlacementSim::ShowContent(engine::TJPlacement& placement) {
  if (!TapjoySdkAccess::ContentReady(placement) || showing_) return;
  TapjoySdkAccess::ContentReady(placement) = false;
  showing_ = placement.shared_from_this();
  const bool skipped = dice_.Skips();
  pending_.push_back({clock_, showing_, What::Show, true});
  pending_.push_back({clock_ + (skipped ? profile_.adSeconds / 2 : profile_.adSeconds), showing_, What::Dismiss, true});
}

std::optional<ScreenAd> TapjoyPlacementSim::screenAd() const {
  // There is at most one Dismiss entry, because showing_ blocks a second show until the first is
  // dismissed.
  for (const Pending& p : pending_)
    if (p.what == What::Dismiss) return ScreenAd{"Tapjoy", static_cast<float>(std::max(0.0, p.due - clock_))};
  return std::nullopt;
}

// Only moves the due time; showing_ stays set and the event comes with the next Input.
void TapjoyPlacementSim::CloseEarly() {
  for (Pending& p : pending_)
    if (p.what == What::Dismiss) p.due = clock_;
}

void TapjoyPlacementSim::Input(engine::Engine& engine) {
  clock_ += engine.unscaledDeltaTime();
  // Handlers may request content again while we deliver: take what is due first.
  auto split =
      std::stable_partition(pending_.begin(), pending_.end(), [this](const Pending& p) { return p.due > clock_; });
  // Moved out of pending_ so that requests made by handlers append to that vector without
  // disturbing this loop.
  std::vector<Pending> due(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  // A long frame can make several entries due: ones due at 31 and 3 are delivered as 3, then 31.
  // Stability keeps Show ahead of Dismiss when CloseEarly has given both the same time.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
  for (const Pending& p : due) Deliver(p);
}

void TapjoyPlacementSim::Deliver(const Pending& p) {
  engine::TJPlacement& placement = *p.placement;
  switch (p.what) {
    case What::Answer:
      if (!p.fills) {
        engine::Tapjoy::OnRequestFailure().Raise(
            placement, engine::Tapjoy::IsConnected() ? profile_.failureMessage : "Tapjoy is not connected");
        return;
      }
      TapjoySdkAccess::ContentReady(placement) = true;
      engine::Tapjoy::OnRequestSuccess().Raise(placement);
      engine::Tapjoy::OnContentReady().Raise(placement);
      return;
    case What::Show:
      engine::Tapjoy::OnContentShow().Raise(placement);
      return;
    case What::Dismiss:
      showing_.reset();
      engine::Tapjoy::OnContentDismiss().Raise(placement);
      return;
  }
}

}  // namespace engine::sim

namespace engine {

// Placements have to be owned by a shared_ptr, since the simulation calls shared_from_this on
// them.
std::shared_ptr<TJPlacement> TJPlacement::Create(std::string name) {
  return std::shared_ptr<TJPlacement>(new TJPlacement(std::move(name)));
}

// With no simulation installed the request is logged and no event follows, not even a failure.
void TJPlacement::RequestContent() {
  if (!engine::sim::gCurrent) {
    Log("Tapjoy: no placements in this run; " + EscapeForLog(name_) + " gets no content");
    return;
  }
  engine::sim::gCurrent->RequestContent(*this);
}

void TJPlacement::ShowContent() {
  if (engine::sim::gCurrent) engine::sim::gCurrent->ShowContent(*this);
}

// The events are function statics, created on first use and independent of any simulation, so
// handlers stay subscribed when another one is installed.
TapjoyEvent<TJPlacement&>& Tapjoy::OnRequestSuccess() {
  static TapjoyEvent<TJPlacement&> event;
  return event;
}
TapjoyEvent<TJPlacement&, std::string_view>& Tapjoy::OnRequestFailure() {
  static TapjoyEvent<TJPlacement&, std::string_view> event;
  return event;
}
TapjoyEvent<TJPlacement&>& Tapjoy::OnContentReady() {
  static TapjoyEvent<TJPlacement&> event;
  return event;
}
TapjoyEvent<TJPlacement&>& Tapjoy::OnContentShow() {
  static TapjoyEvent<TJPlacement&> event;
  return event;
}
TapjoyEvent<TJPlacement&>& Tapjoy::OnContentDismiss() {
  static TapjoyEvent<TJPlacement&> event;
  return event;
}
TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view>& Tapjoy::OnPurchaseRequest() {
  static TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view> event;
  return event;
}
TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view, int>& Tapjoy::OnRewardRequest() {
  static TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view, int> event;
  return event;
}

}  // namespace engine
