// The ad controller: the one place the game asks for banners, interstitials and rewarded
// videos. For now it keeps the banner wish of the menus; the networks come with the ad
// mediation.
#pragma once

#include "platform/engine.h"

class AdControll : public engine::Behaviour {
 public:
  bool b_BannerShow = false;  // a banner is wanted on the menus

  // The controller, found among the loaded scenes or created on a kept-alive object.
  static AdControll* I();

  void BannerLoad();
  void BannerHide();

  void Awake() override;
  void Describe(engine::Fields& f) override { f("b_BannerShow", b_BannerShow); }

 private:
  static engine::Ref<AdControll> _instance;
};
