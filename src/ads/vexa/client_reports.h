// The seven reports a user of the Vexa client hears, carried through the user's gate to
// its handlers of the same names: OnInit, OnError, OnReady, OnCreate, OnReward, OnClick and
// OnClose. The ad mediation and the SDK test screen are wired by this one function.
#pragma once

#include <string>

#include "ads/vexa/Client.h"
#include "ads/vexa/callback_gate.h"

namespace vexa {

// Replaces the client's report callbacks; a report arriving after the gate closed is dropped.
template <class Owner>
void RouteClientReports(Client& client, const CallbackGate<Owner>& gate) {
  auto through = gate.pass();
  client.callbackInit = [through](bool isInit, const std::string& message) {
    through([&](Owner& o) { o.OnInit(isInit, message); });
  };
  client.callbackError = [through](int product, const std::string& message, const std::string& detail) {
    through([&](Owner& o) { o.OnError(product, message, detail); });
  };
  client.callbackReady = [through](int product, bool success, const std::string& message) {
    through([&](Owner& o) { o.OnReady(product, success, message); });
  };
  client.callbackCreate = [through](int product, bool success, const std::string& message) {
    through([&](Owner& o) { o.OnCreate(product, success, message); });
  };
  client.callbackReward = [through](int product, const std::string& reward, int count) {
    through([&](Owner& o) { o.OnReward(product, reward, count); });
  };
  client.callbackClick = [through](int product) { through([&](Owner& o) { o.OnClick(product); }); };
  client.callbackClose = [through](int product, const std::string& medID) {
    through([&](Owner& o) { o.OnClose(product, medID); });
  };
}

}  // namespace vexa
