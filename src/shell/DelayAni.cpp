#include "shell/DelayAni.h"

void DelayAni::Start() {
  mAni = gameObject().GetComponent<engine::Animation>();
  if (!mAni) {
    engine::Log("DelayAni: " + engine::EscapeForLog(gameObject().name()) + " has no animation");
    return;
  }
  mAni->Stop();
  StartCoroutine(PlayLater(delayTime));
}

engine::Routine DelayAni::PlayLater(float seconds) {
  co_await engine::WaitSeconds{seconds};
  if (mAni) mAni->Play();
}
