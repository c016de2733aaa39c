#include "services/TapjoyIns.h"

#include "platform/tapjoy.h"

namespace {
constexpr const char* kFunnelCategory = "Tutorial Funnel";
}

engine::Ref<TapjoyIns> TapjoyIns::_instance;

TapjoyIns* TapjoyIns::Instance() {
  // An instance already in a scene is adopted before a new one is created.
  if (!_instance) _instance = engine::FindObjectOfType<TapjoyIns>();
  if (!_instance) {
    engine::GameObject& go = engine::Current().CreateObject("TapjoyIns");
    _instance = &go.AddComponent<TapjoyIns>();
    engine::Current().DontDestroyOnLoad(go);
  }
  return _instance.get();
}

void TapjoyIns::TrackNewUserFunnelEvent(const std::string& type) {
  if (!engine::Tapjoy::IsConnected()) {
    // Every request gets its own wait, even for a type that already waits: when the
    // connection comes they all run in the same frame, and the store's mark lets only
    // the first one send.
    StartCoroutine(TrackNewUserFunnelEventE(type));
    return;
  }
  const std::string key = kFunnelCategory + type;
  if (engine::Prefs().GetInt(key, 0) != 0) return;
  engine::Log(key);
  engine::Tapjoy::TrackEvent(kFunnelCategory, type, 0);
  engine::Prefs().SetInt(key, 1);
  engine::Prefs().FlushInBackground();
  engine::Log("Tutorial Funnel End" + type);
}

// Takes the text by value, because the caller's string may be gone when the coroutine resumes.
engine::Routine TapjoyIns::TrackNewUserFunnelEventE(std::string type) {
  while (!engine::Tapjoy::IsConnected()) co_await engine::NextFrame{};
  TrackNewUserFunnelEvent(type);
}

void TapjoyIns::HandleConnectSuccess() { engine::Log("TapjoyIns HandleConnectSuccess: Tapjoy connected"); }

void TapjoyIns::HandleConnectFailure() { engine::Log("TapjoyIns HandleConnectFailure: Tapjoy connection failed"); }

void TapjoyIns::OnEnable() {
  connectSuccessToken_ = engine::Tapjoy::OnConnectSuccess().Subscribe([this] { HandleConnectSuccess(); });
  connectFailureToken_ = engine::Tapjoy::OnConnectFailure().Subscribe([this] { HandleConnectFailure(); });
}

void TapjoyIns::OnDisable() {
  engine::Tapjoy::OnConnectSuccess().Unsubscribe(connectSuccessToken_);
  engine::Tapjoy::OnConnectFailure().Unsubscribe(connectFailureToken_);
  connectSuccessToken_ = connectFailureToken_ = 0;
}

void TapjoyIns::OnDestroy() {
  // Another instance being destroyed leaves the cached one in place.
  if (_instance.get() == this) _instance = nullptr;
}
