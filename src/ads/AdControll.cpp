/*
 * Chooses among four ad networks (Vexa, AdMob, Tapjoy and VideoNet) for banners, interstitials and
 * rewarded videos, and quiets the game while a full-screen ad is up. Init starts the networks and
 * requests the first ads; their callbacks record what is loaded, and the show calls walk a
 * rotation until one network has something to show. Callbacks mostly set flags or queue work,
 * which Update turns into sound, time scale, reward and reload actions on the main thread. The
 * AdMob objects, the retry list and the queued work are shared under adMobMutex, so code holding
 * that lock must not call the helpers that take it.
 */
#include "ads/AdControll.h"

#include <algorithm>

#include "ads/ad_context.h"
#include "ads/vexa/VexaClient.h"
#include "ads/vexa/client_reports.h"
#include "services/TapjoyIns.h"
#include "sound/SoundManager.h"

// A cache for I(), which fills it again by searching the scene after OnDestroy has cleared it.
engine::Ref<AdControll> AdControll::_instance;

namespace {

// The wait before a failed AdMob load is tried again, in Update and in ReTryDelay.
constexpr float kRetrySeconds = 30.0f;
// A failed Tapjoy placement request is asked again after 1 s, then 2, 4 ... up to a minute.
constexpr float kPlacementRetryFirst = 1.0f;
constexpr float kPlacementRetryLongest = 60.0f;

std::string Text(int v) { return std::to_string(v); }

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

AdControll* AdControll::I() {
  // Tries the cached reference, then a controller already in the scene, and creates one as a last
  // resort, so callers need not place one themselves.
  if (!_instance) _instance = engine::FindObjectOfType<AdControll>();
  if (!_instance) {
    engine::GameObject& go = engine::Current().CreateObject("AdControll");
    _instance = &go.AddComponent<AdControll>();
  }
  return _instance.get();
}

void AdControll::Awake() {
  // The count includes this object, so 2 means another controller exists. The duplicate leaves
  // before Init, which keeps started unset and lets OnDestroy skip the teardown of things it never
  // set up.
  if (engine::FindObjectsOfType<AdControll>().size() >= 2) {
    SetEnabled(false);
    engine::Destroy(gameObject());
    return;
  }
  engine::Current().DontDestroyOnLoad(gameObject());
  Init();
}

void AdControll::OnDestroy() {
  _instance = nullptr;
  if (!started) return;
  // Closed before the subscriptions are taken back, so a late AdMob or Vexa report that still
  // holds a pass finds the gate shut instead of a dying controller.
  gate.Close();
  for (auto& [event, token] : adMobTokens) event->Unsubscribe(token);
  for (auto& unsubscribe : tapjoyUnsubscribes) unsubscribe();
  engine::videonet::VideoNet::RemoveListener(this);
}

void AdControll::Init() {
  // The order matters: the gate must be open before reports are routed through it, and client must
  // exist before the two load calls below, which use it without a null check.
  started = true;
  gate.Open(*this);
  client = VexaClient::BuildClient();
  RouteClientReports(*client, gate);
  client->SetBannerGravity(BannerMode::BOTTOM);
  client->Init(adTolvicBannerId, adTolvicInterstitialId, adTolvicRewardBasedVideoId);
  engine::admob::MobileAds::Initialize([] {});
  InterstitialLoad();
  RewardBasedVideoLoad();

  // Remembers how to undo each subscription. The stored function holds the event by reference, so
  // the event must outlive the controller. The handlers below capture this directly, without the
  // gate, so OnDestroy has to run these.
  auto track = [this](auto& event, auto handler) {
    const std::uint64_t token = event.Subscribe(handler);
    tapjoyUnsubscribes.push_back([&event, token] { event.Unsubscribe(token); });
  };
  using engine::Tapjoy;
  track(Tapjoy::OnRequestSuccess(), [this](engine::TJPlacement& p) { HandlePlacementRequestSuccess(p); });
  track(Tapjoy::OnRequestFailure(),
        [this](engine::TJPlacement& p, std::string_view error) { HandlePlacementRequestFailure(p, error); });
  track(Tapjoy::OnContentReady(), [this](engine::TJPlacement& p) { HandlePlacementContentReady(p); });
  track(Tapjoy::OnContentShow(), [this](engine::TJPlacement& p) { HandlePlacementContentShow(p); });
  track(Tapjoy::OnContentDismiss(), [this](engine::TJPlacement& p) { HandlePlacementContentDismiss(p); });
  track(Tapjoy::OnPurchaseRequest(), [this](engine::TJPlacement& p, engine::TJActionRequest& r, std::string_view id) {
    HandleOnPurchaseRequest(p, r, id);
  });
  track(Tapjoy::OnRewardRequest(), [this](engine::TJPlacement& p, engine::TJActionRequest& r, std::string_view id,
                                          int quantity) { HandleOnRewardRequest(p, r, id, quantity); });

  StartCoroutine(InterstitialPlacementLoad());
  StartCoroutine(RewardedVideoPlacementLoad());

  engine::videonet::VideoNet::SetListener(this);
  engine::videonet::VideoNet::Initialize(videoNetGameID, false);

  // The order is the order of the rotation, and the numbers given to SetRotationIndexes are
  // positions here: for videos 0 is Vexa, 1 AdMob, 2 Tapjoy and 3 VideoNet.
  RewardBasedVideoShowFun = {&AdControll::RewardBasedVideoShowVexa, &AdControll::RewardBasedVideoShowAdmob,
                             &AdControll::RewardBasedVideoShowTapjoy, &AdControll::RewardBasedVideoShowVideoNet};
  InterstitialShowFun = {&AdControll::InterstitialShowVexa, &AdControll::InterstitialShowAdMob};

  // Picks up the banner alternation where the last run saved it.
  b_BannerRandom = engine::Prefs().GetInt("bannerRandom", 0) == 1;
}

void AdControll::Subscribe(engine::admob::Ad& ad) {
  // Each handler keeps a copy of the gate's pass rather than this, because an ad can send an event
  // after the controller is gone.
  auto through = gate.pass();
  auto on = [&](engine::admob::AdEvent& event,
                void (AdControll::*handler)(engine::admob::Ad&, const engine::admob::AdEventArgs&)) {
    const std::uint64_t token =
        event.Subscribe([through, handler](engine::admob::Ad& sender, const engine::admob::AdEventArgs& args) {
          through([&](AdControll& c) { (c.*handler)(sender, args); });
        });
    // Banner views and interstitials die with the controller's references; the rewarded
    // video lives for the run, so its subscriptions are taken back in OnDestroy.
    if (ad.kind() == engine::admob::Ad::Kind::RewardedVideo) adMobTokens.emplace_back(&event, token);
  };
  on(ad.OnAdLoaded, &AdControll::HandleOnAdLoaded);
  on(ad.OnAdFailedToLoad, &AdControll::HandleOnAdFailedToLoad);
  on(ad.OnAdOpening, &AdControll::HandleOnAdOpened);
  on(ad.OnAdClosed, &AdControll::HandleOnAdClosed);
  on(ad.OnAdLeavingApplication, &AdControll::HandleOnAdLeavingApplication);
  if (ad.kind() == engine::admob::Ad::Kind::RewardedVideo) {
    // The cast is sound because kind() has just said which class this is. These two events exist
    // for rewarded videos alone.
    auto& video = static_cast<engine::admob::RewardBasedVideoAd&>(ad);
    on(video.OnAdCompleted, &AdControll::HandleOnAdCompleted);
    on(video.OnAdRewarded, &AdControll::HandleOnAdRewarded);
  }
}

// ---- Every frame ---------------------------------------------------------------------------

void AdControll::Update() {
  // Runs first, so reloads queued by ad callbacks since the last frame are under way before this
  // frame looks at what is ready.
  RunCarriedWork();
  // exchange reads and clears in one step, so a request set by another thread in between is not
  // lost. Off is handled before on: if an ad opened and closed within one frame, the game ends
  // with its music playing and time scale 1.
  if (b_SoundOff.exchange(false)) {
    if (SoundManager* sound = SoundManager::Instance()) sound->Stop();
    engine::time::SetTimeScale(0);
  }
  if (b_SoundOn.exchange(false)) {
    if (SoundManager* sound = SoundManager::Instance()) sound->Play(SoundManager::_Main, true);
    engine::time::SetTimeScale(1);
  }
  if (b_RewardBasedVideoAdAction.exchange(false)) {
    if (RewardBasedVideoAdAction) RewardBasedVideoAdAction();
  }
  // A wish for an interstitial stays set over the frames until Vexa or, failing that, AdMob has
  // one. b_SoundOff was already looked at above, so the game goes quiet in the next Update.
  if (b_Interstitial) {
    if (client->IsReadyAd(Product::INTERSTITIAL)) {
      client->CreateAd(Product::INTERSTITIAL);
      b_Interstitial = false;
      b_SoundOff = true;
    } else if (b_InterstitialLoaded) {
      if (auto ad = interstitialAd()) ad->Show();
      b_Interstitial = false;
      b_SoundOff = true;
    }
  }
  // The ad is taken off the list under the lock but retried after it is released, because
  // AdmobRetry takes adMobMutex itself.
  std::shared_ptr<engine::admob::Ad> retry;
  {
    std::lock_guard lock(adMobMutex);
    if (!AmobReTry.empty()) {
      // The clock runs only while something waits and restarts after each retry, so with three
      // failed ads queued they are retried one at a time, a little over 30, 60 and 90 seconds
      // after the last failure.
      AmobReTryTime += engine::time::deltaTime();
      if (AmobReTryTime > kRetrySeconds) {
        AmobReTryTime = 0;
        retry = AmobReTry.front();
        AmobReTry.erase(AmobReTry.begin());
      }
    }
  }
  if (retry) AdmobRetry(retry);
}

void AdControll::CarryToMainThread(void (AdControll::*work)()) {
  // For steps that must not run inside an ad callback, such as creating ads or writing
  // preferences. The work runs at the start of the next Update.
  std::lock_guard lock(adMobMutex);
  carriedWork.push_back(work);
}

void AdControll::RunCarriedWork() {
  std::vector<void (AdControll::*)()> work;
  {
    std::lock_guard lock(adMobMutex);
    // Swapping the list out lets the work run without the lock, which the load methods take
    // themselves. Anything queued meanwhile waits for the next frame.
    work.swap(carriedWork);
  }
  for (auto w : work) (this->*w)();
  // The flag is cleared even when the preference is already 1, so the write and flush to storage
  // happen just the first time.
  if (b_ViewVexa.exchange(false) && engine::Prefs().GetInt("viewVexa", 0) == 0) {
    engine::Prefs().SetInt("viewVexa", 1);
    engine::Prefs().Flush();
  }
}

// ---- AdMob ---------------------------------------------------------------------------------

AdControll::Sender AdControll::Which(const engine::admob::Ad& sender) const {
  // Identifies an ad by its address against the ones held now. An ad that has since been replaced
  // comes out as Other, which is how late events and stale retries are ignored.
  std::lock_guard lock(adMobMutex);
  if (mBannerView && &sender == mBannerView.get()) return Sender::Banner;
  if (mInterstitialAd && &sender == mInterstitialAd.get()) return Sender::Interstitial;
  if (mRewardBasedVideoAd && &sender == mRewardBasedVideoAd.get()) return Sender::RewardedVideo;
  return Sender::Other;
}

std::shared_ptr<engine::admob::BannerView> AdControll::bannerView() const {
  // Returns a shared copy, so the view stays alive for the caller even if another thread replaces
  // the member after the lock is released. interstitialAd does the same.
  std::lock_guard lock(adMobMutex);
  return mBannerView;
}

std::shared_ptr<engine::admob::InterstitialAd> AdControll::interstitialAd() const {
  std::lock_guard lock(adMobMutex);
  return mInterstitialAd;
}

std::size_t AdControll::retriesWaiting() const {
  std::lock_guard lock(adMobMutex);
  return AmobReTry.size();
}

void AdControll::HandleOnAdLoaded(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdLoaded event received " + sender.ToString());
  switch (Which(sender)) {
    case Sender::Banner: {
      b_AmobBannerShowing = true;
      b_BannerLoaded = true;
      auto& view = static_cast<engine::admob::BannerView&>(sender);
      // BannerHide may have been called while the banner was loading, so the current wish decides
      // whether it appears.
      if (b_BannerShow)
        view.Show();
      else
        view.Hide();
      break;
    }
    case Sender::Interstitial:
      b_InterstitialLoaded = true;
      break;
    case Sender::RewardedVideo:
      b_RewardBasedVideoLoaded = true;
      break;
    case Sender::Other:
      break;
  }
}

void AdControll::HandleOnAdFailedToLoad(engine::admob::Ad& sender, const engine::admob::AdEventArgs& args) {
  engine::Log(sender.ToString() +
              " HandleFailedToReceiveAd event received with message: " + engine::EscapeForLog(args.message));
  // Any sender is queued; one that has been replaced by then is skipped by the retry.
  std::lock_guard lock(adMobMutex);
  // The shared pointer keeps the failed ad alive while it waits in the list.
  AmobReTry.push_back(sender.shared_from_this());
  // A new failure restarts the wait for the whole list, not just for this ad.
  AmobReTryTime = 0;
}

void AdControll::HandleOnAdOpened(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdOpened event received " + sender.ToString());
  // A banner opening does not cover the game, so the sound stays on; it is hidden again if it is
  // no longer wanted. Other ads silence the game.
  if (Which(sender) == Sender::Banner) {
    if (!b_BannerShow) static_cast<engine::admob::BannerView&>(sender).Hide();
    return;
  }
  b_SoundOff = true;
}

void AdControll::HandleOnAdClosed(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdClosed event received " + sender.ToString());
  switch (Which(sender)) {
    case Sender::Banner: {
      b_AmobBannerShowing = false;
      static_cast<engine::admob::BannerView&>(sender).Destroy();
      // BannerLoad reads the game state and writes preferences, so the replacement is left to the
      // main thread.
      CarryToMainThread(&AdControll::ReplaceClosedBanner);
      break;
    }
    case Sender::Interstitial: {
      std::shared_ptr<engine::admob::InterstitialAd> closed;
      {
        std::lock_guard lock(adMobMutex);
        // The member is emptied under the lock and the ad destroyed outside it. InterstitialLoad
        // finds no ad afterwards and creates a new one, where a failed load would reuse the old
        // object.
        closed.swap(mInterstitialAd);
      }
      if (closed) closed->Destroy();
      b_InterstitialLoaded = false;
      CarryToMainThread(&AdControll::InterstitialLoad);
      b_SoundOn = true;
      break;
    }
    case Sender::RewardedVideo:
      // The rewarded video object is shared for the whole run, so it is neither destroyed nor
      // replaced; it just loads its next video.
      b_RewardBasedVideoLoaded = false;
      CarryToMainThread(&AdControll::RewardBasedVideoLoad);
      b_SoundOn = true;
      break;
    case Sender::Other:
      break;
  }
}

void AdControll::HandleOnAdCompleted(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleOnAdCompleted event received " + sender.ToString());
}

void AdControll::HandleOnAdRewarded(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleOnAdRewarded event received " + sender.ToString());
  // The reward action itself runs from Update, since this event may come on another thread.
  if (Which(sender) == Sender::RewardedVideo) b_RewardBasedVideoAdAction = true;
}

void AdControll::HandleOnAdLeavingApplication(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdLeftApplication event received " + sender.ToString());
}

void AdControll::AdmobRetry(std::shared_ptr<engine::admob::Ad> sender) {
  // Judged at the time of the retry: an ad that was replaced while it waited is Other and is
  // dropped. A banner gets a new view from BannerLoad, while the interstitial and the video load
  // again on the objects they have.
  switch (Which(*sender)) {
    case Sender::Banner:
      b_BannerLoaded = false;
      // The failed load shows nothing: the request is made again instead of being taken
      // for a banner already up (in play BannerLoad still asks for none).
      b_BannerShow = false;
      BannerLoad();
      break;
    case Sender::Interstitial:
      b_InterstitialLoaded = false;
      InterstitialLoad();
      break;
    case Sender::RewardedVideo:
      RewardBasedVideoLoad();
      break;
    case Sender::Other:
      break;
  }
}

void AdControll::ReplaceClosedBanner() {
  // The closed banner was the one wanted on the menus; with it gone nothing is up, so the
  // request is made again rather than stopped by the flag (in play BannerLoad asks for
  // none). A banner asked for since the close is left to load.
  if (auto view = bannerView(); view && view->destroyed()) b_BannerShow = false;
  BannerLoad();
}

// Retries at once, without a wait; ReTryDelay is the one that waits.
void AdControll::TryDelay(std::shared_ptr<engine::admob::Ad> sender) { AdmobRetry(std::move(sender)); }

engine::Routine AdControll::ReTryDelay(std::shared_ptr<engine::admob::Ad> sender) {
  // sender is taken by value, so the coroutine itself keeps the ad alive over the wait.
  co_await engine::WaitSeconds{kRetrySeconds};
  AdmobRetry(std::move(sender));
}

// Just a request: Update stops the sound and sets the time scale to 0. OnAdEnd asks for the
// reverse.
void AdControll::OnAdStart() { b_SoundOff = true; }

void AdControll::OnAdEnd() { b_SoundOn = true; }

// ---- Banner --------------------------------------------------------------------------------

void AdControll::SaveBannerRandom() {
  engine::Prefs().SetInt("bannerRandom", b_BannerRandom ? 1 : 0);
  engine::Prefs().Flush();
}

void AdControll::BannerLoad() {
  // No banner is requested during play. This test comes before any change of state, so a refused
  // call does not use up a turn of the alternation.
  if (const ad_context::Controller* game = ad_context::ControllerSeam::Find(); game && game->Playing()) return;
  engine::Log("BannerLoad");
  if (b_BannerShow) return;
  if (auto view = bannerView(); view && !view->destroyed()) view->Hide();
  // Each request that gets this far flips the turn: from a saved 0 it becomes true and Vexa is
  // used if it is ready; the next request flips it to false and goes to AdMob. AdMob also fills in
  // when Vexa has no banner on its turn.
  b_BannerRandom = !b_BannerRandom;
  SaveBannerRandom();
  if (b_VexaBannerShowing) return;
  if (client && client->IsReadyAd(Product::BANNER) && b_BannerRandom) {
    client->CreateAd(Product::BANNER);
    b_VexaBannerShowing = true;
    return;
  }
  auto view =
      engine::admob::BannerView::Create(adBannerId, engine::admob::AdSize::Banner(), engine::admob::AdPosition::Bottom);
  {
    // Stored before subscribing and loading, because Which recognises the banner's events by this
    // member. Subscribing before LoadAd keeps an early answer from being missed.
    std::lock_guard lock(adMobMutex);
    mBannerView = view;
  }
  Subscribe(*view);
  view->LoadAd(engine::admob::AdRequest{});
  b_BannerShow = true;
}

void AdControll::BannerShow() {
  // For AdMob this records the wish, which HandleOnAdLoaded follows when a banner arrives. A Vexa
  // banner is created right here if one is ready and none is up.
  b_BannerShow = true;
  if (client->IsReadyAd(Product::BANNER) && !b_VexaBannerShowing) {
    client->CreateAd(Product::BANNER);
    b_VexaBannerShowing = true;
  }
}

void AdControll::BannerHide() {
  engine::Log("Hide");
  b_BannerShow = false;
  // Asks Vexa to prepare its next banner now, so one may be ready for the next BannerLoad or
  // BannerShow.
  client->ReadyAd(Product::BANNER, adTolvicBannerId);
  // One network's banner is taken down, with Vexa first. The AdMob view is hidden rather than
  // destroyed, and the destroyed check passes over one that HandleOnAdClosed has already ended.
  if (b_VexaBannerShowing) {
    client->RemoveBanner();
    b_VexaBannerShowing = false;
  } else if (b_AmobBannerShowing) {
    engine::Log("AmobBannerHide");
    if (auto view = bannerView(); view && !view->destroyed()) view->Hide();
  }
}

void AdControll::ADSetting() { client->CreatePointWindow(); }

// ---- Loading full-screen ads ---------------------------------------------------------------

void AdControll::InterstitialLoad() {
  engine::Log("InterstitialLoad");
  // Vexa is asked only when it has nothing ready, whereas AdMob is asked on each call.
  if (!client->IsReadyAd(Product::INTERSTITIAL)) client->ReadyAd(Product::INTERSTITIAL, adTolvicInterstitialId);
  std::shared_ptr<engine::admob::InterstitialAd> ad = interstitialAd();
  // The ad object is made once and reused for later loads until HandleOnAdClosed takes it away. It
  // is stored before Subscribe so that Which knows it from its first event.
  if (!ad) {
    ad = engine::admob::InterstitialAd::Create(adInterstitialId);
    {
      std::lock_guard lock(adMobMutex);
      mInterstitialAd = ad;
    }
    Subscribe(*ad);
  }
  ad->LoadAd(engine::admob::AdRequest{});
}

void AdControll::RewardBasedVideoLoad() {
  if (!client->IsReadyAd(Product::VIDEO)) client->ReadyAd(Product::VIDEO, adTolvicRewardBasedVideoId);
  std::shared_ptr<engine::admob::RewardBasedVideoAd> video;
  {
    std::lock_guard lock(adMobMutex);
    video = mRewardBasedVideoAd;
  }
  // Subscribes just the first time. Instance() hands out the shared video object, so subscribing
  // on each load would run every handler several times per event.
  if (!video) {
    engine::Log("RewardBasedVideoLoad");
    video = engine::admob::RewardBasedVideoAd::Instance();
    {
      std::lock_guard lock(adMobMutex);
      mRewardBasedVideoAd = video;
    }
    Subscribe(*video);
  }
  video->LoadAd(engine::admob::AdRequest{}, adRewardBasedVideoId);
}

engine::Routine AdControll::InterstitialPlacementLoad(float after) {
  // Waits out the retry delay first, then checks once per frame until Tapjoy is connected, so it
  // can be started before the connection is up.
  if (after > 0) co_await engine::WaitSeconds{after};
  while (!engine::Tapjoy::IsConnected()) co_await engine::NextFrame{};
  engine::Log("mInterstitialPlacementLoad");
  // Each load makes a new placement. The Tapjoy handlers compare addresses with the current one,
  // so an answer for an earlier placement leaves the loaded flag alone.
  mInterstitialPlacement = engine::TJPlacement::Create("Interstitial Video");
  mInterstitialPlacement->RequestContent();
}

engine::Routine AdControll::RewardedVideoPlacementLoad(float after) {
  if (after > 0) co_await engine::WaitSeconds{after};
  while (!engine::Tapjoy::IsConnected()) co_await engine::NextFrame{};
  engine::Log("mRewardedVideoPlacementLoad");
  mRewardedVideoPlacement = engine::TJPlacement::Create("Rewarded Video");
  mRewardedVideoPlacement->RequestContent();
}

// ---- Rotations -----------------------------------------------------------------------------

void AdControll::SetRotationIndexes(int interstitial, int video) {
  // No range check is needed here: Rotate starts from 0 when an index is outside its list.
  adIndex = interstitial;
  videoIndex = video;
}

// Asks each routine at most once, beginning at index, and leaves index just after the one that
// showed. With four routines and index 3, if 3 has nothing and 0 shows, index ends at 1. If none
// shows, index is back where it began; an empty list returns false.
bool AdControll::Rotate(const std::vector<FunFunctionDelegate>& routines, int& index, bool logIndex) {
  const int n = static_cast<int>(routines.size());
  for (int tries = 0; tries < n; ++tries) {
    if (index < 0 || index >= n) index = 0;
    if (logIndex) engine::Log("videoIndex " + Text(index));
    const bool shown = (this->*routines[static_cast<std::size_t>(index)])();
    index = (index + 1) % n;
    if (shown) return true;
  }
  return false;
}

void AdControll::ReportShortage() {
  engine::Log("광고 없음");
  // Reached when a whole rotation found nothing to show. The event is skipped if there is no
  // TapjoyIns.
  if (TapjoyIns* tapjoy = TapjoyIns::Instance()) tapjoy->TrackNewUserFunnelEvent("광고가 부족할 때");
}

void AdControll::InterstitialShow() {
  engine::Log(std::string("InterstitialShow ") + engine::BoolText(b_InterstitialLoaded) + " " +
              engine::BoolText(b_InterstitialPlacementLoaded));
  if (!Rotate(InterstitialShowFun, adIndex, false)) ReportShortage();
}

void AdControll::RewardBasedVideoShow(std::function<void()> resultAction) {
  // Stored before the rotation, so the action is in place when the chosen network reports a
  // reward. It replaces the action of an earlier call.
  RewardBasedVideoAdAction = std::move(resultAction);
  if (!Rotate(RewardBasedVideoShowFun, videoIndex, true)) ReportShortage();
}

bool AdControll::IsRewardBasedVide() {
  // The same four conditions that the routines in RewardBasedVideoShowFun test, so true means that
  // at least one of them has a video at this moment.
  return client->IsReadyAd(Product::VIDEO) || b_RewardBasedVideoLoaded || b_RewardedVideoPlacementLoaded ||
         engine::videonet::VideoNet::IsReady("rewardedVideo");
}

bool AdControll::InterstitialShowVexa() { return ShowVexa(Product::INTERSTITIAL); }

bool AdControll::InterstitialShowAdMob() {
  if (!b_InterstitialLoaded) return false;
  // The ad can be taken away by HandleOnAdClosed on another thread after the flag was read, hence
  // the copy and the null test.
  if (auto ad = interstitialAd()) ad->Show();
  return true;
}

bool AdControll::InterstitialShowTapJoy() {
  if (!b_InterstitialPlacementLoaded) return false;
  mInterstitialPlacement->ShowContent();
  return true;
}

bool AdControll::InterstitialShowVideoNet() { return ShowVideoNet("video"); }

bool AdControll::RewardBasedVideoShowVexa() { return ShowVexa(Product::VIDEO); }

bool AdControll::RewardBasedVideoShowAdmob() {
  if (!b_RewardBasedVideoLoaded) return false;
  std::shared_ptr<engine::admob::RewardBasedVideoAd> video;
  {
    std::lock_guard lock(adMobMutex);
    video = mRewardBasedVideoAd;
  }
  if (video) video->Show();
  return true;
}

bool AdControll::RewardBasedVideoShowTapjoy() {
  // The flag is set when the current placement's request succeeds, so a placement exists whenever
  // it is true.
  if (!b_RewardedVideoPlacementLoaded) return false;
  mRewardedVideoPlacement->ShowContent();
  return true;
}

bool AdControll::RewardBasedVideoShowVideoNet() { return ShowVideoNet("rewardedVideo"); }

bool AdControll::ShowVexa(Product product) {
  // Leaves the sound alone: OnCreate silences the game once Vexa reports that the ad was really
  // created.
  if (!client->IsReadyAd(product)) return false;
  client->CreateAd(product);
  return true;
}

bool AdControll::ShowVideoNet(const char* placement) {
  if (!engine::videonet::VideoNet::IsReady(placement)) return false;
  engine::videonet::VideoNet::Show(placement);
  b_SoundOff = true;  // VideoNet does not report its start, so the game goes quiet here
  return true;
}

// ---- Tapjoy --------------------------------------------------------------------------------

void AdControll::HandlePlacementRequestSuccess(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementRequestSuccess" + placement.GetName());
  if (&placement == mInterstitialPlacement.get()) {
    b_InterstitialPlacementLoaded = true;
    // Back to 0, so the next failure starts again with the shortest wait. The two placements keep
    // separate delays.
    interstitialPlacementRetry_ = 0;
  }
  if (&placement == mRewardedVideoPlacement.get()) {
    b_RewardedVideoPlacementLoaded = true;
    rewardedVideoPlacementRetry_ = 0;
  }
}

float AdControll::NextPlacementRetry(float& delay) {
  // Without fill every request fails at once: asking again at once would never stop.
  delay = std::clamp(delay * 2, kPlacementRetryFirst, kPlacementRetryLongest);
  // Stored through the reference as well as returned, so each call builds on the last: 0 gives 0,
  // raised to 1; 1 gives 2; 32 gives 64, cut to 60, where it stays until a request succeeds.
  return delay;
}

void AdControll::HandlePlacementRequestFailure(engine::TJPlacement& placement, std::string_view error) {
  engine::Log("HandlePlacementRequestFailure");
  engine::Log("Request for " + placement.GetName() + " has failed because: " + engine::EscapeForLog(error));
  // A failure of a placement that has already been replaced matches neither branch and starts no
  // new request.
  if (&placement == mInterstitialPlacement.get()) {
    b_InterstitialPlacementLoaded = false;
    StartCoroutine(InterstitialPlacementLoad(NextPlacementRetry(interstitialPlacementRetry_)));
  } else if (&placement == mRewardedVideoPlacement.get()) {
    b_RewardedVideoPlacementLoaded = false;
    StartCoroutine(RewardedVideoPlacementLoad(NextPlacementRetry(rewardedVideoPlacementRetry_)));
  }
}

void AdControll::HandlePlacementContentReady(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementContentReady" + placement.GetName());
}

void AdControll::HandlePlacementContentShow(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementContentShow" + placement.GetName());
  // With Tapjoy the reward is due as soon as the content is shown, not when it is dismissed.
  b_RewardBasedVideoAdAction = true;
  b_SoundOff = true;
}

void AdControll::HandlePlacementContentDismiss(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementContentDismiss" + placement.GetName());
  if (&placement == mInterstitialPlacement.get()) {
    b_InterstitialPlacementLoaded = false;
    // Content is used up once shown, so the next is requested without a delay, unlike after a
    // failure.
    StartCoroutine(InterstitialPlacementLoad());
  } else if (&placement == mRewardedVideoPlacement.get()) {
    b_RewardedVideoPlacementLoaded = false;
    StartCoroutine(RewardedVideoPlacementLoad());
  } else {
    // A placement that is not one of the current two must not turn the sound back on.
    return;
  }
  b_SoundOn = true;
}

void AdControll::HandleOnPurchaseRequest(engine::TJPlacement& placement, engine::TJActionRequest& request,
                                         std::string_view productId) {
  engine::Log("HandleOnPurchaseRequest" + placement.GetName() + request.requestId() + "productId " +
              engine::EscapeForLog(productId));
  // Tells Tapjoy that the request has been dealt with.
  request.Completed();
}

void AdControll::HandleOnRewardRequest(engine::TJPlacement& placement, engine::TJActionRequest& request,
                                       std::string_view itemId, int) {
  engine::Log("HandleOnRewardRequest" + placement.GetName() + request.requestId() + "itemId " +
              engine::EscapeForLog(itemId) + "  quantity");
  request.Completed();
}

// ---- VideoNet ------------------------------------------------------------------------------

void AdControll::OnVideoNetReady(const std::string&) {}
void AdControll::OnVideoNetError(const std::string&) {}
void AdControll::OnVideoNetStart(const std::string&) {}

void AdControll::OnVideoNetFinish(const std::string&, engine::videonet::ShowResult result) {
  m_eResult = result;
  engine::Log(std::string("OnAdsShowResultCallBack ") + engine::videonet::ShowResultName(result));
  // A video that was skipped or failed earns nothing. The action is called directly here, not
  // through b_RewardBasedVideoAdAction, and then cleared so that one video cannot pay twice.
  if (result == engine::videonet::ShowResult::Finished) {
    if (RewardBasedVideoAdAction) RewardBasedVideoAdAction();
    RewardBasedVideoAdAction = nullptr;
  }
  // Done for every result, because ShowVideoNet silenced the game when it started the video.
  b_SoundOn = true;
}

// ---- Vexa ----------------------------------------------------------------------------------

namespace {
// The record flag of a product: banner, interstitial or video; nothing for the rest.
std::atomic<bool>* RecordFlag(int product, std::atomic<bool>& banner, std::atomic<bool>& interstitial,
                              std::atomic<bool>& video) {
  // The product arrives as a plain number from the SDK, so values outside the three are possible;
  // callers must test for null.
  switch (product) {
    case static_cast<int>(Product::BANNER):
      return &banner;
    case static_cast<int>(Product::INTERSTITIAL):
      return &interstitial;
    case static_cast<int>(Product::VIDEO):
      return &video;
    default:
      return nullptr;
  }
}
}  // namespace

void AdControll::OnInit(bool isInit, const std::string& message) {
  engine::Log(std::string("OnInit : ") + engine::BoolText(isInit) + " message " + engine::EscapeForLog(message));
  // Only the banner is requested here; Init already asked for the interstitial and the video
  // through its load calls.
  client->ReadyAd(Product::BANNER, adTolvicBannerId);
}

void AdControll::OnError(int product, const std::string& action, const std::string& message) {
  engine::Log("OnError : " + Text(product) + " : " + engine::EscapeForLog(action) + " : " +
              engine::EscapeForLog(message));
  if (auto* flag =
          RecordFlag(product, b_TolvicBannerLoaded, b_TolvicInterstitialLoaded, b_TolvicRewardBasedVideoLoaded))
    *flag = false;
}

void AdControll::OnReady(int product, bool success, const std::string& message) {
  engine::Log("OnReady : " + Text(product) + " : " + engine::BoolText(success) + " : " + engine::EscapeForLog(message));
  // Set even when the preparation failed: the flag records that the SDK answered.
  if (auto* flag =
          RecordFlag(product, b_TolvicBannerLoaded, b_TolvicInterstitialLoaded, b_TolvicRewardBasedVideoLoaded))
    *flag = true;
}

void AdControll::OnCreate(int product, bool success, const std::string& message) {
  engine::Log("OnCreate : " + Text(product) + " : " + engine::BoolText(success) + " : " +
              engine::EscapeForLog(message));
  // A banner leaves the game running, and an ad that could not be created must not silence it,
  // since no close would follow to bring the sound back.
  if (product != static_cast<int>(Product::BANNER) && success) b_SoundOff = true;
}

void AdControll::OnReward(int product, const std::string& reward, int count) {
  engine::Log("OnReward : " + Text(product) + " : " + engine::EscapeForLog(reward) + " : " + Text(count));
  // Rewards count for videos alone. Both flags are handled in Update, which runs the reward action
  // and saves the viewVexa preference.
  if (product != static_cast<int>(Product::VIDEO)) return;
  b_RewardBasedVideoAdAction = true;
  b_ViewVexa = true;
}

void AdControll::OnClick(int product) { engine::Log("OnClick : " + Text(product)); }

void AdControll::OnClose(int product, const std::string& medID) {
  engine::Log("OnClose : " + Text(product) + " : " + engine::EscapeForLog(medID));
  if (product == static_cast<int>(Product::BANNER)) {
    // Lets BannerLoad and BannerShow create a Vexa banner again. A closed banner does not touch
    // the sound, nor is the next one prepared here; BannerHide does that.
    b_VexaBannerShowing = false;
    b_TolvicBannerLoaded = false;
    return;
  }
  if (product == static_cast<int>(Product::VIDEO)) b_TolvicRewardBasedVideoLoaded = false;
  if (product == static_cast<int>(Product::INTERSTITIAL)) b_TolvicInterstitialLoaded = false;
  b_SoundOn = true;
  // Prepares the next ad of the same kind straight away, under the id that the close report
  // carried.
  client->ReadyAd(static_cast<Product>(product), medID);
}
