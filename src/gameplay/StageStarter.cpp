#include "gameplay/StageStarter.h"

#include "gameplay/StageStart.h"
#include "shell/UIMain.h"

void StageStarter::Update() {
  if (!UIMain::Instance()) return;
  stage_start::StartStage(stage);
  engine::Destroy(gameObject());
}
