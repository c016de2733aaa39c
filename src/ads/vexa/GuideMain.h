// A screen for trying the Vexa SDK on its own (scene "vexa-test"): it initialises the shared
// client, offers four operations for its buttons, and prints every report of the SDK to the
// log and into one label. No game code uses it.
//
// Reports come on the SDK's thread: the log line is written there, the label is set on the
// main thread in the next Update.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "ads/vexa/Client.h"
#include "ads/vexa/callback_gate.h"
#include "platform/engine.h"
#include "platform/ui.h"

class GuideMain : public engine::Behaviour {
 public:
  // The ids to test with are configuration; empty here.
  const std::string BANNER_ID = "";
  const std::string INTERSTITIAL_ID = "";
  const std::string VIDEO_ID = "";
  engine::Ref<ui::Text> text;

  // The scene's buttons, wired to the four operations on the first frame.
  engine::Ref<ui::Button> readyButton;
  engine::Ref<ui::Button> createButton;
  engine::Ref<ui::Button> removeButton;
  engine::Ref<ui::Button> pointButton;

  void ReadyAd();
  void CreateAd();
  void RemoveBanner();
  void CreatePoint();

  void OnInit(bool isInit, const std::string& message);
  void OnError(int product, const std::string& message, const std::string& detail);
  void OnReady(int product, bool success, const std::string& message);
  void OnCreate(int product, bool success, const std::string& message);
  void OnReward(int product, const std::string& reward, int count);
  void OnClick(int product);
  void OnClose(int product, const std::string& medID);

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Describe(engine::Fields& f) override;

 private:
  // Logs the report now and leaves it for the label.
  void Report(std::string line);

  Client* client = nullptr;
  CallbackGate<GuideMain> gate;
  std::mutex lineMutex;
  std::optional<std::string> pendingLine;  // guarded by lineMutex
};
