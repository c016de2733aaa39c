#include "gameplay/gameplay_components.h"

#include "gameplay/FrameRate.h"
#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/SimpleRotator.h"
#include "gameplay/TrajectorySimulation.h"
#include "gameplay/TutorialGuide.h"
#include "gameplay/ping_pong_mover.h"
#include "gameplay/stage_load_guard.h"
#include "gameplay/stage_moments.h"
#include "gameplay/stage_starter.h"

void gameplay::RegisterGameplayComponents() {
  engine::RegisterComponent<Landmark>("Landmark");
  engine::RegisterComponent<PlayerFire>("PlayerFire");
  engine::RegisterComponent<InGameManager>("InGameManager");
  engine::RegisterComponent<TrajectorySimulation>("TrajectorySimulation");
  engine::RegisterComponent<TutorialGuide>("TutorialGuide");
  engine::RegisterComponent<FrameRate>("FrameRate");
  engine::RegisterComponent<SimpleRotator>("SimpleRotator");
  engine::RegisterComponent<PingPongMover>("PingPongMover");
  engine::RegisterComponent<StageLoadGuard>("StageLoadGuard");
  engine::RegisterComponent<StageStarter>("StageStarter");
  engine::RegisterComponent<MomentFlash>("MomentFlash");
  engine::RegisterComponent<MomentPull>("MomentPull");
  engine::RegisterComponent<ViewShake>("ViewShake");
}
