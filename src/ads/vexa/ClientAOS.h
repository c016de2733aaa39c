// The Vexa client over the Java bridge: every operation is one call of the SDK's Java
// object, and the SDK's reports come back through a VexaListener to this object's callbacks,
// on the SDK's thread.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "ads/vexa/Client.h"
#include "ads/vexa/IVexa.h"
#include "platform/javabridge.h"

class ClientAOS : public Client, public IVexa, public std::enable_shared_from_this<ClientAOS> {
 public:
  // The Java side's names.
  static constexpr const char* kSdkClass = "com.tolvic.aos_vexa_sdk.Vexa";

  // Reaches the SDK (the Java bridge must be available): reads the running activity from
  // the engine's player class and takes the SDK's singleton. Logs "Client AOS". Always made
  // through std::make_shared, because Init hands the SDK a listener that refers back here.
  ClientAOS();

  // False when the SDK object could not be had (the bridge has logged why); every call
  // would then fail.
  bool Connected() const { return !vexa.IsNull(); }

  void Init(const std::string& banner_id, const std::string& interstitial_id, const std::string& video_id) override;
  void ReadyAd(Product type, const std::string& medID) override;
  bool IsReadyAd(Product type) override;
  void CreateAd(Product type) override;
  void SetBannerGravity(BannerMode mode) override;
  void RemoveBanner() override;
  void CreatePointWindow() override;
  void SetServer(Server server, const std::vector<std::any>& args) override;
  int GetServer() override;

  // The SDK's reports, forwarded to the callbacks when they are set.
  void OnInit(bool isInit, const std::string& message) override;
  void OnSuccess(int product, const std::string& message, const std::string& detail) override;
  void OnError(int product, const std::string& message, const std::string& detail) override;
  void OnReady(int product, bool success, const std::string& message) override;
  void OnCreate(int product, bool success, const std::string& message) override;
  void OnReward(int product, const std::string& reward, int count) override;
  void OnClick(int product) override;
  void OnClose(int product, const std::string& medID) override;

 private:
  std::optional<engine::java::Class> playerClass;
  engine::java::Object activity;
  engine::java::Object vexa;
  std::atomic<bool> isInit = false;  // Init may come from inside a report, on the SDK's thread
};
