// AdControll's side of AdMob: the events of its ads and loading them again after a failure.
#include "ads/AdControll.h"

AdControll::Sender AdControll::Which(const engine::admob::Ad& sender) const {
  std::lock_guard lock(adMobMutex);
  if (mBannerView && &sender == mBannerView.get()) return Sender::Banner;
  if (mInterstitialAd && &sender == mInterstitialAd.get()) return Sender::Interstitial;
  if (mRewardBasedVideoAd && &sender == mRewardBasedVideoAd.get()) return Sender::RewardedVideo;
  return Sender::Other;
}

std::shared_ptr<engine::admob::BannerView> AdControll::bannerView() const {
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
  AmobReTry.push_back(sender.shared_from_this());
  AmobReTryTime = 0;
}

void AdControll::HandleOnAdOpened(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdOpened event received " + sender.ToString());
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
      CarryToMainThread(&AdControll::ReplaceClosedBanner);
      break;
    }
    case Sender::Interstitial: {
      std::shared_ptr<engine::admob::InterstitialAd> closed;
      {
        std::lock_guard lock(adMobMutex);
        closed.swap(mInterstitialAd);
      }
      if (closed) closed->Destroy();
      b_InterstitialLoaded = false;
      CarryToMainThread(&AdControll::InterstitialLoad);
      b_SoundOn = true;
      break;
    }
    case Sender::RewardedVideo:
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
  if (Which(sender) == Sender::RewardedVideo) b_RewardBasedVideoAdAction = true;
}

void AdControll::HandleOnAdLeavingApplication(engine::admob::Ad& sender, const engine::admob::AdEventArgs&) {
  engine::Log("HandleAdLeftApplication event received " + sender.ToString());
}

void AdControll::AdmobRetry(std::shared_ptr<engine::admob::Ad> sender) {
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

void AdControll::TryDelay(std::shared_ptr<engine::admob::Ad> sender) { AdmobRetry(std::move(sender)); }

engine::Routine AdControll::ReTryDelay(std::shared_ptr<engine::admob::Ad> sender) {
  co_await engine::WaitSeconds{kRetrySeconds};
  AdmobRetry(std::move(sender));
}

void AdControll::OnAdStart() { b_SoundOff = true; }

void AdControll::OnAdEnd() { b_SoundOn = true; }
