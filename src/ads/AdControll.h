// The ad controller: the one place the game asks for banners, interstitials and rewarded
// videos. For now it keeps the banner wish of the menus and knows no ad network, so every
// full-screen request runs short; the networks come with the ad mediation.
#pragma once

#include <functional>

#include "platform/engine.h"

class AdControll : public engine::Behaviour {
 public:
  bool b_BannerShow = false;  // a banner is wanted on the menus

  // The controller, found among the loaded scenes or created on a kept-alive object.
  static AdControll* I();

  void BannerLoad();
  void BannerHide();
  // Opens the Vexa SDK's point window (the ad settings).
  void ADSetting();
  void InterstitialShow();
  // `resultAction` runs when a video pays out; it is kept for the next request too.
  void RewardBasedVideoShow(std::function<void()> resultAction);

  void Awake() override;
  void Describe(engine::Fields& f) override { f("b_BannerShow", b_BannerShow); }

 private:
  // No network could show an ad.
  void ReportShortage();
  static engine::Ref<AdControll> _instance;
  std::function<void()> RewardBasedVideoAdAction;
};
