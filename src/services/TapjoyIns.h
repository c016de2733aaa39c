// The funnel tracker: sends each step of the new-player funnel to Tapjoy once per
// installation, and listens to how the Tapjoy SDK's connection went.
//
// A step asked for while the SDK is not yet connected waits, frame by frame, for the
// connection; such waits are not saved, so a step still waiting when the app quits is asked
// for again by its trigger in a later run. A sent step is marked in the store under
// "Tutorial Funnel" followed by its type text, and is never sent again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"

class TapjoyIns : public engine::Behaviour {
 public:
  // The tracker, found among the loaded scenes or, on the first request of the run,
  // created on an object of its own ("TapjoyIns") that is kept across scene loads.
  static TapjoyIns* Instance();

  // Sends the funnel step `type` unless it was sent before; waits for the connection
  // first when there is none yet. Returns at once.
  void TrackNewUserFunnelEvent(const std::string& type);

  // Listeners of the SDK's connection events; they only log.
  void HandleConnectSuccess();
  void HandleConnectFailure();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine TrackNewUserFunnelEventE(std::string type);

  static engine::Ref<TapjoyIns> _instance;
  std::uint64_t connectSuccessToken_ = 0;
  std::uint64_t connectFailureToken_ = 0;
};
