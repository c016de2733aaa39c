#include "ads/AdControll.h"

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
