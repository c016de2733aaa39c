// AdControll's side of Tapjoy: the placements' events and their requests asked again.
#include "ads/AdControll.h"

#include <algorithm>

namespace {

// A failed Tapjoy placement request is asked again after 1 s, then 2, 4 ... up to a minute.
constexpr float kPlacementRetryFirst = 1.0f;
constexpr float kPlacementRetryLongest = 60.0f;

}  // namespace

void AdControll::HandlePlacementRequestSuccess(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementRequestSuccess" + placement.GetName());
  if (&placement == mInterstitialPlacement.get()) {
    b_InterstitialPlacementLoaded = true;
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
  return delay;
}

void AdControll::HandlePlacementRequestFailure(engine::TJPlacement& placement, std::string_view error) {
  engine::Log("HandlePlacementRequestFailure");
  engine::Log("Request for " + placement.GetName() + " has failed because: " + engine::EscapeForLog(error));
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
  b_RewardBasedVideoAdAction = true;
  b_SoundOff = true;
}

void AdControll::HandlePlacementContentDismiss(engine::TJPlacement& placement) {
  engine::Log("HandlePlacementContentDismiss" + placement.GetName());
  if (&placement == mInterstitialPlacement.get()) {
    b_InterstitialPlacementLoaded = false;
    StartCoroutine(InterstitialPlacementLoad());
  } else if (&placement == mRewardedVideoPlacement.get()) {
    b_RewardedVideoPlacementLoaded = false;
    StartCoroutine(RewardedVideoPlacementLoad());
  } else {
    return;
  }
  b_SoundOn = true;
}

void AdControll::HandleOnPurchaseRequest(engine::TJPlacement& placement, engine::TJActionRequest& request,
                                         std::string_view productId) {
  engine::Log("HandleOnPurchaseRequest" + placement.GetName() + request.requestId() + "productId " +
              engine::EscapeForLog(productId));
  request.Completed();
}

void AdControll::HandleOnRewardRequest(engine::TJPlacement& placement, engine::TJActionRequest& request,
                                       std::string_view itemId, int) {
  engine::Log("HandleOnRewardRequest" + placement.GetName() + request.requestId() + "itemId " +
              engine::EscapeForLog(itemId) + "  quantity");
  request.Completed();
}
