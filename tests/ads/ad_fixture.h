// The ad controller in a headless game, over the simulated AdMob, Tapjoy and VideoNet SDKs
// and a Vexa client driven by the test. Each network's fill is chosen per test; AdMob
// delivers on its own thread as on a phone.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ads/AdControll.h"
#include "app/headless_game.h"
#include "fake_vexa.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/tapjoy_sim.h"
#include "platform/sim/videonet_sim.h"

struct Networks {
  bool admob = true;
  bool tapjoy = true;
  bool videoNet = true;
  int skipPercent = 0;  // for every network
  bool admobOwnThread = true;
  // The Tapjoy SDK's first attempt to connect: how it ends, and after how many seconds of
  // real time. A test connects a failed SDK later with tapjoy->StartConnecting.
  bool tapjoyConnects = true;
  float tapjoyConnectDelay = 0;
};

class AdFixture {
 public:
  explicit AdFixture(Networks networks = {}, bool withMainScene = false);
  ~AdFixture();

  app::HeadlessGame game;
  std::shared_ptr<FakeVexa> vexa = std::make_shared<FakeVexa>();
  std::shared_ptr<engine::sim::TapjoySim> tapjoy;
  std::shared_ptr<engine::sim::TapjoyPlacementSim> placements;
  std::shared_ptr<engine::sim::AdMobSim> admob;
  std::shared_ptr<engine::sim::VideoNetSim> videoNet;

  AdControll& ads() { return *AdControll::I(); }
  // Runs frames, letting the AdMob thread deliver what each frame made due.
  void Frames(int n = 1);
  void Seconds(float s);
  // Runs until every network has had time to answer its first requests.
  void LetAdsLoad() { Seconds(1.5f); }
  float timeScale() { return game.engine().timeScale(); }
  int Logged(const std::string& text) { return game.log().Count(text); }

  static engine::sim::AdProfile Profile(bool fills, int skipPercent, bool ownThread);
};
