/*
 * Carries ad requests to the Vexa SDK's Java object and its reports back to the game. The
 * constructor looks up the activity and the SDK instance, and Init hands both the ad ids and a
 * listener to the SDK. Requests then go straight through as Java calls, with enums sent as ints,
 * while reports come in through the On methods, which run whichever callback is set at that
 * moment.
 */
#include "ads/vexa/ClientAOS.h"

#include "ads/vexa/VexaListener.h"
#include "platform/engine.h"

namespace java = engine::java;

ClientAOS::ClientAOS() {
  playerClass = java::Class::Find(java::kPlayerClass);
  if (playerClass) activity = playerClass->GetStatic<java::Object>("currentActivity").value_or(java::Object{});
  if (auto sdk = java::Class::Find(kSdkClass)) {
    vexa = sdk->CallStatic<java::Object>("getInstance").value_or(java::Object{});
  }
  engine::Log("Client AOS");
}

void ClientAOS::Init(const std::string& banner_id, const std::string& interstitial_id, const std::string& video_id) {
  // The exchange lets one caller through even if two race. The flag is set before the SDK is
  // called, so a failed start is not tried again.
  if (isInit.exchange(true)) return;
  // weak_from_this needs a shared_ptr owner, which does not exist yet in the constructor, so the
  // listener is made here.
  auto listener = VexaListener::Create(weak_from_this());
  vexa.Call("init", activity, java::StringArray{banner_id, interstitial_id, video_id},
            listener.value_or(java::Object{}));
}

void ClientAOS::ReadyAd(Product type, const std::string& medID) { vexa.Call("readyAd", static_cast<int>(type), medID); }

// No answer from Java counts as not ready.
bool ClientAOS::IsReadyAd(Product type) { return vexa.Call<bool>("isReadyAd", static_cast<int>(type)).value_or(false); }

void ClientAOS::CreateAd(Product type) { vexa.Call("createAd", static_cast<int>(type)); }

void ClientAOS::SetBannerGravity(BannerMode mode) { vexa.Call("setBannerGravity", static_cast<int>(mode)); }

void ClientAOS::RemoveBanner() { vexa.Call("removeBanner"); }

void ClientAOS::CreatePointWindow() { vexa.Call("createPointWindow"); }

void ClientAOS::SetServer(Server server, const std::vector<std::any>&) {
  vexa.Call("setServer", static_cast<int>(server));
}

// -1 means that the call returned no value.
int ClientAOS::GetServer() { return vexa.Call<std::int32_t>("getServer").value_or(-1); }

// The parameter hides the isInit member: it is the SDK's result, not the once-only flag. With no
// callback set, the report is dropped.
void ClientAOS::OnInit(bool isInit, const std::string& message) { callbackInit(isInit, message); }

void ClientAOS::OnSuccess(int product, const std::string& message, const std::string& detail) {
  callbackSuccess(product, message, detail);
}

void ClientAOS::OnError(int product, const std::string& message, const std::string& detail) {
  callbackError(product, message, detail);
}

void ClientAOS::OnReady(int product, bool success, const std::string& message) {
  callbackReady(product, success, message);
}

void ClientAOS::OnCreate(int product, bool success, const std::string& message) {
  callbackCreate(product, success, message);
}

void ClientAOS::OnReward(int product, const std::string& reward, int count) { callbackReward(product, reward, count); }

void ClientAOS::OnClick(int product) { callbackClick(product); }

void ClientAOS::OnClose(int product, const std::string& medID) { callbackClose(product, medID); }
