#include "ad_fixture.h"

#include "ads/vexa/VexaClient.h"

engine::sim::AdProfile AdFixture::Profile(bool fills, int skipPercent, bool ownThread) {
  engine::sim::AdProfile p = *engine::sim::AdProfile::Named(fills ? "always" : "never");
  p.skipPercent = skipPercent;
  p.ownThread = ownThread;
  return p;
}

AdFixture::AdFixture(Networks n, bool withMainScene) {
  engine::Engine& e = game.engine();
  tapjoy = engine::sim::TapjoySim::Install(
      e, {.connectDelay = n.tapjoyConnectDelay, .connects = n.tapjoyConnects, .analyticsFile = {}});
  placements = engine::sim::TapjoyPlacementSim::Install(e, Profile(n.tapjoy, n.skipPercent, false));
  admob = engine::sim::AdMobSim::Install(e, Profile(n.admob, n.skipPercent, n.admobOwnThread));
  videoNet = engine::sim::VideoNetSim::Install(e, Profile(n.videoNet, n.skipPercent, false));
  VexaClient::Use(vexa);
  if (withMainScene) game.LoadScene("main");
  ads();
  Frames();
}

AdFixture::~AdFixture() {
  vexa->Join();
  admob->WaitIdle();
  VexaClient::Release();
}

void AdFixture::Frames(int n) {
  for (int i = 0; i < n; ++i) {
    game.Step();
    admob->WaitIdle();
  }
}

void AdFixture::Seconds(float s) { Frames(static_cast<int>(s / app::HeadlessGame::kFrameStep + 0.5f)); }
