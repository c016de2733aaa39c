// AdControll's side of Vexa: the client's reports, which set the flags Update acts on.
#include "ads/AdControll.h"

namespace {

std::string Text(int v) { return std::to_string(v); }

// The record flag of a product: banner, interstitial or video; nothing for the rest.
std::atomic<bool>* RecordFlag(int product, std::atomic<bool>& banner, std::atomic<bool>& interstitial,
                              std::atomic<bool>& video) {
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
  if (product != static_cast<int>(Product::BANNER) && success) b_SoundOff = true;
}

void AdControll::OnReward(int product, const std::string& reward, int count) {
  engine::Log("OnReward : " + Text(product) + " : " + engine::EscapeForLog(reward) + " : " + Text(count));
  if (product != static_cast<int>(Product::VIDEO)) return;
  b_RewardBasedVideoAdAction = true;
  b_ViewVexa = true;
}

void AdControll::OnClick(int product) { engine::Log("OnClick : " + Text(product)); }

void AdControll::OnClose(int product, const std::string& medID) {
  engine::Log("OnClose : " + Text(product) + " : " + engine::EscapeForLog(medID));
  if (product == static_cast<int>(Product::BANNER)) {
    b_VexaBannerShowing = false;
    b_TolvicBannerLoaded = false;
    return;
  }
  if (product == static_cast<int>(Product::VIDEO)) b_TolvicRewardBasedVideoLoaded = false;
  if (product == static_cast<int>(Product::INTERSTITIAL)) b_TolvicInterstitialLoaded = false;
  b_SoundOn = true;
  client->ReadyAd(static_cast<Product>(product), medID);
}
