// The VideoNet SDK on the desktop: answers engine::videonet (platform/videonet.h) following
// an AdProfile. After Initialize each placement is prepared after the profile's latency
// (and prepared again after every show or failed attempt); a show runs for the profile's ad
// time and finishes Finished, or Skipped when the viewer skips. VideoNet reports on the main
// thread, in the input phase, whatever the profile's thread setting.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/sim/ad_profile.h"
#include "platform/videonet.h"

namespace engine::sim {

class VideoNetSim final : public engine::System {
 public:
  static std::shared_ptr<VideoNetSim> Install(engine::Engine& engine, AdProfile profile);
  ~VideoNetSim() override;

  bool initialized() const { return initialized_; }
  const std::string& gameId() const { return gameId_; }
  bool showing() const { return !showing_.empty(); }
  std::optional<ScreenAd> screenAd() const;
  // The viewer closes the ad now: it finishes Skipped.
  void CloseEarly();

  // For engine::videonet.
  void SetListener(engine::videonet::Listener* listener) { listener_ = listener; }
  engine::videonet::Listener* listener() const { return listener_; }
  void Initialize(std::string_view gameId);
  bool IsReady(std::string_view placementId) const;
  void Show(std::string_view placementId);

  void Input(engine::Engine& engine) override;

 private:
  struct Placement {
    bool ready = false;
    double preparedAt = -1;  // clock time at which the running preparation answers; -1: none
  };
  explicit VideoNetSim(AdProfile profile);
  void Prepare(const std::string& id);

  AdProfile profile_;
  AdDice dice_;
  double clock_ = 0;
  bool initialized_ = false;
  std::string gameId_;
  engine::videonet::Listener* listener_ = nullptr;
  std::map<std::string, Placement, std::less<>> placements_;
  std::string showing_;  // the placement on screen, empty when none
  double showEndsAt_ = 0;
  engine::videonet::ShowResult showResult_ = engine::videonet::ShowResult::Finished;
};

}  // namespace engine::sim
