// The AdMob SDK as the game sees it: a banner view, interstitials and the one rewarded-video
// object, each with load, show, hide and destroy, and the events that report how they went.
//
// On the desktop the SDK is the simulation in platform/sim/admob_sim.h, which the app
// installs at start; without it every load fails with "No AdMob SDK in this run".
//
// Threads: calls may be made from any thread. Events come on the SDK's own thread, which is
// not the main thread: a handler must not touch engine state. An ad object stays valid for
// as long as someone holds it; Destroy() only ends its life as an ad (no more shows, loads
// or events).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::admob {

class Ad;
// The SDK backend's way to what it keeps inside an ad; the backend defines it.
struct SdkAccess;

// A request with no targeting and no extras: the only kind the game makes.
struct AdRequest {};

enum class AdPosition { Bottom, Top };

// In density-independent pixels; Banner() is the standard 320 x 50 strip.
struct AdSize {
  int width = 320;
  int height = 50;
  static AdSize Banner() { return {}; }
};

// What an event carries: the failure message of a failed load, the reward of a rewarded
// video; empty otherwise.
struct AdEventArgs {
  std::string message;
  std::string rewardType;
  double rewardAmount = 0;
};

// The handlers of one event of one ad object. Raised on the SDK's thread; Unsubscribe waits
// for a handler that is running, so that after it returns the handler is never called again.
class AdEvent {
 public:
  using Handler = std::function<void(Ad& sender, const AdEventArgs& args)>;
  std::uint64_t Subscribe(Handler handler);
  void Unsubscribe(std::uint64_t token);
  // For the SDK.
  void Raise(Ad& sender, const AdEventArgs& args);

 private:
  std::recursive_mutex mutex_;
  std::vector<std::pair<std::uint64_t, Handler>> handlers_;
  std::uint64_t lastToken_ = 0;
};

class Ad : public std::enable_shared_from_this<Ad> {
 public:
  enum class Kind { Banner, Interstitial, RewardedVideo };
  virtual ~Ad() = default;
  Ad(const Ad&) = delete;
  Ad& operator=(const Ad&) = delete;

  AdEvent OnAdLoaded;
  AdEvent OnAdFailedToLoad;  // args.message: why
  AdEvent OnAdOpening;       // a full-screen ad is up, or a banner was opened
  AdEvent OnAdClosed;        // a full-screen ad is gone, or the banner closed itself
  AdEvent OnAdLeavingApplication;

  Kind kind() const { return kind_; }
  // "BannerView#3 ca-app-pub-…": the kind, a number unique in the run, and the unit id.
  const std::string& ToString() const { return text_; }
  const std::string& adUnitId() const { return adUnitId_; }
  bool destroyed() const { return destroyed_; }

 protected:
  Ad(Kind kind, std::string adUnitId);
  // Kept by the SDK; read from any thread.
  std::atomic<bool> loaded_ = false;

 private:
  friend struct SdkAccess;
  Kind kind_;
  std::string adUnitId_;
  std::string text_;
  std::atomic<bool> visible_ = false;

 protected:
  std::atomic<bool> destroyed_ = false;
};

class BannerView : public Ad {
 public:
  // A banner of `size` at `position`, hidden until it loads and Show() is called.
  static std::shared_ptr<BannerView> Create(const std::string& adUnitId, AdSize size, AdPosition position);
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  // The view is never shown, loaded or reported on again.
  void Destroy();
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  BannerView(std::string adUnitId, AdSize size, AdPosition position);
  AdSize size_;
  AdPosition position_;
};

class InterstitialAd : public Ad {
 public:
  static std::shared_ptr<InterstitialAd> Create(const std::string& adUnitId);
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  // Shows a loaded ad (OnAdOpening, later OnAdClosed); nothing when none is loaded.
  void Show();
  void Destroy();

 private:
  explicit InterstitialAd(std::string adUnitId);
};

// The SDK's single rewarded-video object: the same for the whole run.
class RewardBasedVideoAd : public Ad {
 public:
  static std::shared_ptr<RewardBasedVideoAd> Instance();

  AdEvent OnAdStarted;
  AdEvent OnAdCompleted;  // the video ran to its end
  AdEvent OnAdRewarded;   // args.rewardType, args.rewardAmount

  void LoadAd(const AdRequest& request, const std::string& adUnitId);
  bool IsLoaded() const;
  void Show();

 private:
  RewardBasedVideoAd();
};

class MobileAds {
 public:
  // Starts the SDK; `done` runs on the SDK's thread when it is ready (may be empty).
  static void Initialize(std::function<void()> done);
};

}  // namespace engine::admob
