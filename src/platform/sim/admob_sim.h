// The AdMob SDK on the desktop: answers engine::admob (platform/admob.h) with the same calls
// and events as the real SDK, following an AdProfile. A load answers after the profile's
// latency with loaded or failed; a full-screen ad opens at once and closes after the
// profile's ad time, a rewarded video paying out unless the viewer skipped. Events are
// delivered on the simulation's own thread when the profile says so, else in the engine's
// input phase.
//
// The app installs one at start; tests install their own. Time is real (unscaled) time
// counted in the input phase, so a frozen game still sees its ads end.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/admob.h"
#include "platform/engine.h"
#include "platform/sim/ad_profile.h"
#include "platform/sim/event_thread.h"

namespace engine::sim {

class AdMobSim final : public engine::System {
 public:
  // Adds a simulation to `engine`; it answers engine::admob until it is destroyed (a later
  // install takes over from an earlier one).
  static std::shared_ptr<AdMobSim> Install(engine::Engine& engine, AdProfile profile);
  ~AdMobSim() override;

  // Blocks until every event that is due has been delivered (tests).
  void WaitIdle();
  // True while a full-screen ad of this SDK is up.
  bool fullScreenUp() const;
  std::optional<ScreenAd> screenAd() const;
  // The viewer closes the full-screen ad now: a video that had not run out pays nothing.
  void CloseEarly();
  // The banner that is on screen: loaded, shown and not destroyed.
  std::shared_ptr<engine::admob::BannerView> visibleBanner() const;
  // Every ad object made in this run, oldest first.
  std::vector<std::shared_ptr<engine::admob::Ad>> ads() const;

  // For engine::admob; any thread.
  void Load(engine::admob::Ad& ad);
  void Show(engine::admob::Ad& ad);
  void SetVisible(engine::admob::Ad& ad, bool visible);
  void Destroy(engine::admob::Ad& ad);
  void Initialize(std::function<void()> done);
  void Adopt(const std::shared_ptr<engine::admob::Ad>& ad);

  void Input(engine::Engine& engine) override;

 private:
  enum class What { Loaded, Failed, Opening, Started, Completed, Rewarded, Closed, Done };
  struct Pending {
    double due;
    std::uint64_t order;
    std::weak_ptr<engine::admob::Ad> ad;
    What what;
    std::string message;
    std::function<void()> done;
  };
  explicit AdMobSim(AdProfile profile);
  void Schedule(engine::admob::Ad& ad, double delay, What what, std::string message = {});
  void Deliver(Pending p);

  mutable std::mutex mutex_;
  AdProfile profile_;
  AdDice dice_;
  double clock_ = 0;
  std::uint64_t order_ = 0;
  std::vector<Pending> pending_;
  std::vector<std::weak_ptr<engine::admob::Ad>> ads_;
  std::weak_ptr<engine::admob::Ad> fullScreen_;
  double fullScreenEnds_ = 0;
  std::optional<EventThread> thread_;
};

}  // namespace engine::sim
