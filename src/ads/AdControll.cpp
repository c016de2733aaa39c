#include "ads/AdControll.h"

#include "ads/vexa/VexaClient.h"
#include "services/TapjoyIns.h"

engine::Ref<AdControll> AdControll::_instance;

AdControll* AdControll::I() {
  if (!_instance) _instance = engine::FindObjectOfType<AdControll>();
  if (!_instance) {
    engine::GameObject& go = engine::Current().CreateObject("AdControll");
    _instance = &go.AddComponent<AdControll>();
  }
  return _instance.get();
}

void AdControll::Awake() {
  if (engine::FindObjectsOfType<AdControll>().size() >= 2) {
    engine::Destroy(gameObject());
    return;
  }
  engine::Current().DontDestroyOnLoad(gameObject());
}

void AdControll::BannerLoad() { b_BannerShow = true; }

void AdControll::BannerHide() { b_BannerShow = false; }

void AdControll::ADSetting() {
  if (Client* client = VexaClient::BuildClient()) client->CreatePointWindow();
}

void AdControll::InterstitialShow() {
  engine::Log("InterstitialShow False False");
  ReportShortage();
}

void AdControll::RewardBasedVideoShow(std::function<void()> resultAction) {
  RewardBasedVideoAdAction = std::move(resultAction);
  ReportShortage();
}

void AdControll::ReportShortage() {
  engine::Log("광고 없음");
  TapjoyIns::Instance()->TrackNewUserFunnelEvent("광고가 부족할 때");
}
