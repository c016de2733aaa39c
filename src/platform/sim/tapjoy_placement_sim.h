// Tapjoy placements on the desktop: the content side of the simulated Tapjoy SDK
// (TJPlacement and the placement events of platform/tapjoy.h), following an AdProfile. A
// content request of a connected SDK answers after the profile's latency, with content or
// with the profile's failure message; shown content is dismissed after the profile's ad
// time (half of it when the viewer skips). Events come in the input phase on the main
// thread, as the Tapjoy header promises, whatever the profile's thread setting.
//
// Installed next to engine::sim::TapjoySim, which owns the connection.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/engine.h"
#include "platform/sim/ad_profile.h"
#include "platform/tapjoy.h"

namespace engine::sim {

class TapjoyPlacementSim final : public engine::System {
 public:
  static std::shared_ptr<TapjoyPlacementSim> Install(engine::Engine& engine, AdProfile profile);
  ~TapjoyPlacementSim() override;

  // The placement whose content is on screen, or nullptr.
  engine::TJPlacement* showing() const { return showing_.get(); }
  std::optional<ScreenAd> screenAd() const;
  // The viewer dismisses the content now.
  void CloseEarly();

  // For engine::TJPlacement.
  void RequestContent(engine::TJPlacement& placement);
  void ShowContent(engine::TJPlacement& placement);

  void Input(engine::Engine& engine) override;

 private:
  enum class What { Answer, Show, Dismiss };
  struct Pending {
    double due;
    std::shared_ptr<engine::TJPlacement> placement;
    What what;
    bool fills;
  };
  explicit TapjoyPlacementSim(AdProfile profile);
  void Deliver(const Pending& p);

  AdProfile profile_;
  AdDice dice_;
  double clock_ = 0;
  std::vector<Pending> pending_;
  std::shared_ptr<engine::TJPlacement> showing_;
};

}  // namespace engine::sim
