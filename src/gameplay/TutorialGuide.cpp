#include "gameplay/TutorialGuide.h"

#include "gameplay/PlayerFire.h"

void TutorialGuide::Start() {
  pf.clear();
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>()) pf.emplace_back(ball);
}

void TutorialGuide::Update() {
  for (auto& ball : pf) {
    if (ball && ball->mSTATE() == PlayerFire::_FIRE) {
      gameObject().SetActive(false);
      return;
    }
  }
}
