// The Tapjoy SDK as the game sees it: the SDK's connection to the Tapjoy service, the two
// events that report how connecting went, and analytics events ("tracked events").
//
// The SDK connects by itself when the app starts, from its own settings; the game never
// asks it to, it only asks whether it is connected yet. On the desktop the SDK is the
// simulation in platform/sim/tapjoy_sim.h, which the app installs at start; in a run
// without it the SDK never connects and tracked events go nowhere (one log line each).
//
// Placements are the SDK's named ad slots ("Rewarded Video"): the game makes one, asks it
// for content, and shows the content once the request has succeeded. The placement events
// are raised for every placement alike; handlers tell them apart by the placement object.
//
// Threads: main thread only, calls and events alike. The SDK raises its events between
// frames' input and the rest of the frame (the input phase), never inside a call of ours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The SDK backend's way to what it keeps inside a placement; the backend defines it.
struct TapjoySdkAccess;

// Handlers of one SDK event, called in the order they subscribed.
template <class... Args>
class TapjoyEvent {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns the token that unsubscribes the handler again; never 0. A handler must be
  // unsubscribed before what it calls goes away (behaviours do it in OnDisable).
  std::uint64_t Subscribe(Handler handler) {
    handlers_.push_back({++lastToken_, std::move(handler)});
    return lastToken_;
  }
  // An unknown token, or 0, is ignored.
  void Unsubscribe(std::uint64_t token) {
    std::erase_if(handlers_, [token](const Entry& e) { return e.token == token; });
  }
  std::size_t handlerCount() const { return handlers_.size(); }

  // For the SDK: calls the handlers subscribed when the event began. A handler that
  // unsubscribes another one during the event stops it from being called.
  void Raise(Args... args) {
    std::vector<std::uint64_t> due;
    for (const Entry& e : handlers_) due.push_back(e.token);
    for (std::uint64_t token : due) {
      auto it = std::find_if(handlers_.begin(), handlers_.end(), [token](const Entry& e) { return e.token == token; });
      if (it == handlers_.end()) continue;
      Handler h = it->handler;  // a copy: the handler may unsubscribe itself
      h(args...);
    }
  }

 private:
  struct Entry {
    std::uint64_t token;
    Handler handler;
  };
  std::vector<Entry> handlers_;
  std::uint64_t lastToken_ = 0;
};

// A named ad slot. Made by the game; the SDK keeps it alive while it has work for it.
class TJPlacement : public std::enable_shared_from_this<TJPlacement> {
 public:
  static std::shared_ptr<TJPlacement> Create(std::string name);
  const std::string& GetName() const { return name_; }
  // Asks the service for content; ends in OnRequestSuccess or OnRequestFailure, and with
  // content in OnContentReady. Without a connected SDK the request fails in the next
  // input phase.
  void RequestContent();
  bool IsContentReady() const { return contentReady_; }
  // Shows ready content: OnContentShow in the next input phase, OnContentDismiss when the
  // viewer closes it. Nothing when no content is ready.
  void ShowContent();

 private:
  explicit TJPlacement(std::string name) : name_(std::move(name)) {}
  friend struct TapjoySdkAccess;
  std::string name_;
  bool contentReady_ = false;
};

// A purchase or reward that content asks the game for; the game answers by completing it.
class TJActionRequest {
 public:
  explicit TJActionRequest(std::string requestId) : requestId_(std::move(requestId)) {}
  const std::string& requestId() const { return requestId_; }
  void Completed() { completed_ = true; }
  bool completed() const { return completed_; }

 private:
  std::string requestId_;
  bool completed_ = false;
};

class Tapjoy {
 public:
  // True once the SDK has connected to its service; it stays connected for the rest of the
  // run. Cheap; callers may ask every frame.
  static bool IsConnected();

  // Sends one analytics event. `value` is a plain number the service sums per name. Only
  // a connected SDK sends; while it is not connected the event is dropped with a log line,
  // so callers wait for IsConnected() first.
  static void TrackEvent(std::string_view category, std::string_view name, std::int64_t value);

  // The SDK's attempt to connect succeeded (raised once) or failed (raised for every
  // failed attempt; the SDK may try again later by itself and then raise a success).
  // Handlers live for the whole run, across installs of the SDK's backend.
  static TapjoyEvent<>& OnConnectSuccess();
  static TapjoyEvent<>& OnConnectFailure();

  // Placement events, for every placement; handlers live for the whole run like the
  // connection events, and unsubscribe themselves when their owner goes.
  static TapjoyEvent<TJPlacement&>& OnRequestSuccess();
  static TapjoyEvent<TJPlacement&, std::string_view /*error*/>& OnRequestFailure();
  static TapjoyEvent<TJPlacement&>& OnContentReady();
  static TapjoyEvent<TJPlacement&>& OnContentShow();
  static TapjoyEvent<TJPlacement&>& OnContentDismiss();
  static TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view /*productId*/>& OnPurchaseRequest();
  static TapjoyEvent<TJPlacement&, TJActionRequest&, std::string_view /*itemId*/, int /*quantity*/>& OnRewardRequest();
};

}  // namespace engine
