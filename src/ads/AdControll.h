// The ad controller: the one place the game asks for banners, interstitials and rewarded
// videos. It starts the four ad sources (AdMob, Tapjoy, VideoNet and our own Vexa SDK) when
// it is created, keeps a banner on the menus, walks the sources in rotation for full-screen
// ads, freezes the game and its sound while one is up, and retries failed AdMob loads.
//
// Threads: the public operations are for the main thread. The AdMob and Vexa SDKs report on
// threads of their own; their handlers only set flags and guarded fields and call back into
// the SDKs, and the next frame's Update carries out what they asked for (sound, time scale,
// the reward, loads that touch the store or the scene). Tapjoy and VideoNet report on the
// main thread.
//
// AdControll.cpp holds the creation, the frame, the banner, the loads and the rotations;
// each network's handlers are in a file of their own (ad_controll_admob.cpp, _tapjoy,
// _videonet, _vexa), all behind this one class.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ads/vexa/Client.h"
#include "ads/vexa/callback_gate.h"
#include "platform/admob.h"
#include "platform/engine.h"
#include "platform/tapjoy.h"
#include "platform/videonet.h"

class AdControll : public engine::Behaviour, public engine::videonet::Listener {
 public:
  // A show routine: true when it started a show.
  using FunFunctionDelegate = bool (AdControll::*)();

  // Set on the scene object to show an interstitial as soon as Vexa or AdMob has one.
  bool b_Interstitial = false;
  // A banner is wanted on the menus: set when an AdMob banner is requested, cleared by
  // BannerHide and before the request is made again for a banner that failed to load or
  // closed itself. Read by the AdMob SDK's thread. Only the controller writes it.
  std::atomic<bool> b_BannerShow = false;

  // The controller, found among the loaded scenes or created on a kept-alive object.
  static AdControll* I();

  void BannerLoad();
  void BannerShow();
  void BannerHide();
  // A dialog over the menus (the exit confirmation) dims everything it covers, but a
  // banner is drawn by its network above the game and cannot be dimmed: it steps aside
  // while the dialog is up and comes back, as it was, when it closes.
  void BannerCover(bool covered);
  // Opens the Vexa SDK's point window (the ad settings).
  void ADSetting();

  void InterstitialShow();
  // `resultAction` runs on the main thread when a video pays out; it stays stored for later
  // payouts until the next request replaces it (VideoNet forgets it after paying).
  void RewardBasedVideoShow(std::function<void()> resultAction);
  bool IsRewardBasedVide();

  // The interstitial rotation runs the Vexa and AdMob shows. The Tapjoy and VideoNet shows
  // belong to the controller's interface but no rotation calls them yet: keep them, a
  // rotation may list them again.
  bool InterstitialShowVexa();
  bool InterstitialShowAdMob();
  bool InterstitialShowTapJoy();
  bool InterstitialShowVideoNet();

  // AdMob events, on the SDK's thread.
  void HandleOnAdLoaded(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdFailedToLoad(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdOpened(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdClosed(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdCompleted(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdRewarded(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);
  void HandleOnAdLeavingApplication(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args);

  // Tapjoy placement events, on the main thread.
  void HandlePlacementRequestSuccess(engine::TJPlacement& placement);
  void HandlePlacementRequestFailure(engine::TJPlacement& placement, std::string_view error);
  void HandlePlacementContentReady(engine::TJPlacement& placement);
  void HandlePlacementContentShow(engine::TJPlacement& placement);
  void HandlePlacementContentDismiss(engine::TJPlacement& placement);

  // VideoNet, on the main thread.
  void OnVideoNetReady(const std::string& placementId) override;
  void OnVideoNetError(const std::string& message) override;
  void OnVideoNetStart(const std::string& placementId) override;
  void OnVideoNetFinish(const std::string& placementId, engine::videonet::ShowResult result) override;

  // Vexa reports, on the SDK's thread.
  void OnInit(bool isInit, const std::string& message);
  void OnError(int product, const std::string& action, const std::string& message);
  void OnReady(int product, bool success, const std::string& message);
  void OnCreate(int product, bool success, const std::string& message);
  void OnReward(int product, const std::string& reward, int count);
  void OnClick(int product);
  void OnClose(int product, const std::string& medID);

  // For inspection (tests, the state dump).
  int adIndexNow() const { return adIndex; }
  int videoIndexNow() const { return videoIndex; }
  void SetRotationIndexes(int interstitial, int video);
  bool vexaBannerShowing() const { return b_VexaBannerShowing; }
  bool amobBannerShowing() const { return b_AmobBannerShowing; }
  bool bannerRandom() const { return b_BannerRandom; }
  bool hasRewardAction() const { return static_cast<bool>(RewardBasedVideoAdAction); }
  engine::videonet::ShowResult lastVideoNetResult() const { return m_eResult; }
  std::shared_ptr<engine::admob::BannerView> bannerView() const;
  std::shared_ptr<engine::admob::InterstitialAd> interstitialAd() const;
  std::size_t retriesWaiting() const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Describe(engine::Fields& f) override { f("b_Interstitial", b_Interstitial); }

 private:
  enum class Sender { Banner, Interstitial, RewardedVideo, Other };

  void Init();
  void SaveBannerRandom();
  void InterstitialLoad();
  void RewardBasedVideoLoad();
  void AdmobRetry(std::shared_ptr<engine::admob::Ad> sender);
  // After an AdMob banner closed itself: BannerLoad, as a request for a banner not yet up.
  void ReplaceClosedBanner();
  // Part of the controller's interface, called by nothing yet: a delayed AdMob retry
  // (AdmobRetry's queue does the retrying today) and the sound switches around a show
  // (the SDK handlers set the flags themselves). Keep them; an SDK hook may call them.
  void TryDelay(std::shared_ptr<engine::admob::Ad> sender);
  engine::Routine ReTryDelay(std::shared_ptr<engine::admob::Ad> sender);
  void OnAdStart();
  void OnAdEnd();
  bool RewardBasedVideoShowVexa();
  bool RewardBasedVideoShowAdmob();
  bool RewardBasedVideoShowTapjoy();
  bool RewardBasedVideoShowVideoNet();
  // The show routines of two sources, shared by both rotations.
  bool ShowVexa(Product product);
  bool ShowVideoNet(const char* placement);
  // Waits `after` seconds of game time, then for the Tapjoy connection, then requests.
  engine::Routine InterstitialPlacementLoad(float after = 0);
  engine::Routine RewardedVideoPlacementLoad(float after = 0);
  // The wait before asking again after a failure: doubles from the last one, within bounds.
  static float NextPlacementRetry(float& delay);
  void HandleOnPurchaseRequest(engine::TJPlacement& placement, engine::TJActionRequest& request,
                               std::string_view productId);
  void HandleOnRewardRequest(engine::TJPlacement& placement, engine::TJActionRequest& request, std::string_view itemId,
                             int quantity);
  // Runs one of the rotations; false when no routine started a show.
  bool Rotate(const std::vector<FunFunctionDelegate>& routines, int& index, bool logIndex);
  void ReportShortage();
  Sender Which(const engine::admob::Ad& sender) const;
  void Subscribe(engine::admob::Ad& ad);
  // Work that an SDK thread asked for, done at the start of the next frame.
  void CarryToMainThread(void (AdControll::*work)());
  void RunCarriedWork();

  static engine::Ref<AdControll> _instance;

  int adIndex = 0;
  int videoIndex = 0;
  std::vector<FunFunctionDelegate> RewardBasedVideoShowFun;
  std::vector<FunFunctionDelegate> InterstitialShowFun;
  // The three AdMob objects are replaced on the main thread and read by the handlers.
  mutable std::mutex adMobMutex;
  std::shared_ptr<engine::admob::BannerView> mBannerView;
  std::shared_ptr<engine::admob::InterstitialAd> mInterstitialAd;
  std::shared_ptr<engine::admob::RewardBasedVideoAd> mRewardBasedVideoAd;
  std::atomic<bool> b_BannerLoaded = false;
  std::atomic<bool> b_InterstitialLoaded = false;
  std::atomic<bool> b_RewardBasedVideoLoaded = false;
  const std::string appId = "ca-app-pub-7310250391853127~4186020417";
  const std::string adBannerId = "ca-app-pub-7310250391853127/2709287214";
  const std::string adInterstitialId = "ca-app-pub-7310250391853127/4185920419";
  const std::string adRewardBasedVideoId = "ca-app-pub-7310250391853127/5662653610";
  std::shared_ptr<engine::TJPlacement> mInterstitialPlacement;
  std::shared_ptr<engine::TJPlacement> mRewardedVideoPlacement;
  bool b_InterstitialPlacementLoaded = false;
  bool b_RewardedVideoPlacementLoaded = false;
  float interstitialPlacementRetry_ = 0;  // the last wait after a failed request; 0 after a fill
  float rewardedVideoPlacementRetry_ = 0;
  Client* client = nullptr;
  std::atomic<bool> b_VexaBannerShowing = false;
  const std::string adTolvicBannerId = "5d0c6f3e-2a41-4b8e-9c1f-6a7d2e4b9f01";
  const std::string adTolvicInterstitialId = "8b3e1a72-4c9d-4f06-a2e5-3d7c9b1f4e02";
  const std::string adTolvicRewardBasedVideoId = "c41f7d95-6e2b-4a83-b0d4-9e5a2c7f1b03";
  std::atomic<bool> b_TolvicBannerLoaded = false;
  std::atomic<bool> b_TolvicInterstitialLoaded = false;
  std::atomic<bool> b_TolvicRewardBasedVideoLoaded = false;
  const std::string videoNetGameID = "3045187";
  engine::videonet::ShowResult m_eResult = engine::videonet::ShowResult::Failed;
  bool b_BannerRandom = false;
  bool b_BannerCovered = false;
  bool vexaBannerCovered_ = false;  // the Vexa banner was up when the dialog covered it
  std::atomic<bool> b_AmobBannerShowing = false;
  std::atomic<bool> b_SoundOn = false;
  std::atomic<bool> b_SoundOff = false;
  std::atomic<bool> b_RewardBasedVideoAdAction = false;
  std::function<void()> RewardBasedVideoAdAction;
  // Guarded by adMobMutex: failures append from the SDK's thread, Update takes the oldest.
  std::vector<std::shared_ptr<engine::admob::Ad>> AmobReTry;
  // An AdMob ad that failed to load is asked for again this long after the failure.
  static constexpr float kRetrySeconds = 30.0f;
  float AmobReTryTime = 0;
  // A Vexa payout asks for "viewVexa" to go from 0 to 1; the store is main-thread only.
  std::atomic<bool> b_ViewVexa = false;
  std::vector<void (AdControll::*)()> carriedWork;  // guarded by adMobMutex

  CallbackGate<AdControll> gate;                                               // the SDK threads' way in
  std::vector<std::pair<engine::admob::AdEvent*, std::uint64_t>> adMobTokens;  // the rewarded video's
  std::vector<std::function<void()>> tapjoyUnsubscribes;
  bool started = false;  // Init ran: this is the controller, not a second copy
};
