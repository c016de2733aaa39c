// AdControll's side of VideoNet: the listener's events.
#include "ads/AdControll.h"

void AdControll::OnVideoNetReady(const std::string&) {}
void AdControll::OnVideoNetError(const std::string&) {}
void AdControll::OnVideoNetStart(const std::string&) {}

void AdControll::OnVideoNetFinish(const std::string&, engine::videonet::ShowResult result) {
  m_eResult = result;
  engine::Log(std::string("OnAdsShowResultCallBack ") + engine::videonet::ShowResultName(result));
  if (result == engine::videonet::ShowResult::Finished) {
    if (RewardBasedVideoAdAction) RewardBasedVideoAdAction();
    RewardBasedVideoAdAction = nullptr;
  }
  b_SoundOn = true;
}
