// The VideoNet SDK as the game sees it: started once with the game's id, it prepares its
// placements by itself ("video", "rewardedVideo"), answers whether a placement is ready and
// shows it, reporting to a listener how the show ended.
//
// On the desktop the SDK is the simulation in platform/sim/videonet_sim.h; without it no
// placement is ever ready.
//
// Threads: main thread only, calls and listener callbacks alike; the callbacks come in the
// engine's input phase, never inside a call of ours.
#pragma once

#include <string>
#include <string_view>

namespace engine::videonet {

// How a show ended. The integers are the SDK's own.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

// "Failed", "Skipped" or "Finished".
const char* ShowResultName(ShowResult result);

class Listener {
 public:
  virtual ~Listener() = default;
  // A placement has an ad ready.
  virtual void OnVideoNetReady(const std::string& placementId) = 0;
  virtual void OnVideoNetError(const std::string& message) = 0;
  // A shown ad is on screen.
  virtual void OnVideoNetStart(const std::string& placementId) = 0;
  // A shown ad is gone; `result` says whether it was watched.
  virtual void OnVideoNetFinish(const std::string& placementId, ShowResult result) = 0;
};

class VideoNet {
 public:
  // One listener at a time; a later one replaces it. nullptr removes it. The listener must
  // be removed before it goes away.
  static void SetListener(Listener* listener);
  // Removes `listener` if it is the current one.
  static void RemoveListener(Listener* listener);
  // Starts the SDK with the 7-digit game id; placements are prepared from then on.
  static void Initialize(std::string_view gameId, bool testMode);
  static bool IsReady(std::string_view placementId);
  // Shows a ready placement; a placement that is not ready finishes at once with Failed.
  static void Show(std::string_view placementId);
};

}  // namespace engine::videonet
