// The game's side of the Vexa ad SDK: what its users (the ad mediation, the SDK test screen)
// call, and the callbacks through which they hear the SDK's reports.
//
// Calls are made on the main thread and from inside the callbacks. The callbacks run on the
// thread the SDK reports on, which is usually not the main thread: a callback that touches
// engine state must carry the change over to the next frame.
#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/vexa/vexa_enums.h"

// One callback or none. Set and cleared from any thread while reports may be arriving on
// another: the report runs the callback that was set when it arrived.
template <class... Args>
class ClientCallback {
 public:
  using Function = std::function<void(Args...)>;

  ClientCallback() = default;
  ClientCallback(const ClientCallback&) = delete;
  ClientCallback& operator=(const ClientCallback&) = delete;

  // Replaces the callback; an empty function or nullptr clears it.
  ClientCallback& operator=(Function f) {
    fn_.store(f ? std::make_shared<const Function>(std::move(f)) : nullptr);
    return *this;
  }
  explicit operator bool() const { return fn_.load() != nullptr; }
  // Runs the callback if one is set; false when there was none (the report is dropped).
  bool operator()(Args... args) const {
    const auto f = fn_.load();
    if (!f) return false;
    (*f)(args...);
    return true;
  }

 private:
  std::atomic<std::shared_ptr<const Function>> fn_;
};

class Client {
 public:
  virtual ~Client() = default;

  ClientCallback<bool, const std::string&> callbackInit;                        // isInit, message
  ClientCallback<int, const std::string&, const std::string&> callbackSuccess;  // product, message, detail
  ClientCallback<int, const std::string&, const std::string&> callbackError;    // product, message, detail
  ClientCallback<int, bool, const std::string&> callbackReady;                  // product, success, message
  ClientCallback<int, bool, const std::string&> callbackCreate;                 // product, success, message
  ClientCallback<int, const std::string&, int> callbackReward;                  // product, reward, count
  ClientCallback<int> callbackClick;                                            // product
  ClientCallback<int, const std::string&> callbackClose;                        // product, medID

  // Sends the three ad ids once per run; later calls send nothing, whatever their ids. The
  // SDK answers with callbackInit.
  virtual void Init(const std::string& banner_id, const std::string& interstitial_id, const std::string& video_id) = 0;
  // Asks the SDK to prepare an ad: with a configured ad id, or the medID of the product's
  // last close report. Ends in callbackReady or callbackError.
  virtual void ReadyAd(Product type, const std::string& medID) = 0;
  // True when CreateAd(type) would show an ad now.
  virtual bool IsReadyAd(Product type) = 0;
  // Shows the ad: a banner at the last gravity; a full-screen ad with callbackCreate when it
  // is up, callbackReward when a video paid out and callbackClose when it is gone.
  virtual void CreateAd(Product type) = 0;
  virtual void SetBannerGravity(BannerMode mode) = 0;
  virtual void RemoveBanner() = 0;
  virtual void CreatePointWindow() = 0;
  // Selects the SDK's server; `args` are accepted for the caller's sake and not sent.
  virtual void SetServer(Server server, const std::vector<std::any>& args) = 0;
  // The SDK's server as a Server value.
  virtual int GetServer() = 0;
};
