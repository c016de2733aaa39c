#include "ads/AdControll.h"

#include "ads/ad_context.h"
#include "ads/vexa/VexaClient.h"
#include "ads/vexa/client_reports.h"
#include "services/TapjoyIns.h"
#include "sound/SoundManager.h"

// A cache for I(), which fills it again by searching the scene after OnDestroy has cleared it.
engine::Ref<AdControll> AdControll::_instance;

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
  started = true;
  gate.Open(*this);
  client = VexaClient::BuildClient();
  vexa::RouteClientReports(*client, gate);
  client->SetBannerGravity(BannerMode::BOTTOM);
  client->Init(adTolvicBannerId, adTolvicInterstitialId, adTolvicRewardBasedVideoId);
  engine::admob::MobileAds::Initialize([] {});
  InterstitialLoad();
  RewardBasedVideoLoad();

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

  RewardBasedVideoShowFun = {&AdControll::RewardBasedVideoShowVexa, &AdControll::RewardBasedVideoShowAdmob,
                             &AdControll::RewardBasedVideoShowTapjoy, &AdControll::RewardBasedVideoShowVideoNet};
  InterstitialShowFun = {&AdControll::InterstitialShowVexa, &AdControll::InterstitialShowAdMob};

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
    work.swap(carriedWork);
  }
  for (auto w : work) (this->*w)();
  if (b_ViewVexa.exchange(false) && engine::Prefs().GetInt("viewVexa", 0) == 0) {
    engine::Prefs().SetInt("viewVexa", 1);
    engine::Prefs().FlushInBackground();
  }
}

// ---- Banner --------------------------------------------------------------------------------

void AdControll::SaveBannerRandom() {
  engine::Prefs().SetInt("bannerRandom", b_BannerRandom ? 1 : 0);
  engine::Prefs().FlushInBackground();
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

void AdControll::BannerCover(bool covered) {
  if (covered == b_BannerCovered) return;
  b_BannerCovered = covered;
  auto view = bannerView();
  const bool adMobUp = b_BannerShow && b_AmobBannerShowing && view && !view->destroyed();
  if (covered) {
    vexaBannerCovered_ = b_VexaBannerShowing;
    if (b_VexaBannerShowing && client) {
      client->RemoveBanner();
      b_VexaBannerShowing = false;
    }
    if (adMobUp) view->Hide();
    return;
  }
  if (vexaBannerCovered_) {
    vexaBannerCovered_ = false;
    if (client && client->IsReadyAd(Product::BANNER)) {
      client->CreateAd(Product::BANNER);
      b_VexaBannerShowing = true;
    }
  } else if (adMobUp) {
    view->Show();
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

bool AdControll::Rotate(const std::vector<FunFunctionDelegate>& routines, int& index, bool logIndex) {
  const int n = static_cast<int>(routines.size());
  for (int tries = 0; tries < n; ++tries) {
    if (index < 0 || index >= n) index = 0;
    if (logIndex) engine::Log("videoIndex " + std::to_string(index));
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
