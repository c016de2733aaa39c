/*
 * Registers the gameplay behaviours with the engine, each under a text name equal to its class
 * name.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/FrameRate.h"
#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PingPongMover.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/SimpleRotator.h"
#include "gameplay/StageLoadGuard.h"
#include "gameplay/StageMoments.h"
#include "gameplay/StageStarter.h"
#include "gameplay/TrajectorySimulation.h"
#include "gameplay/TutorialGuide.h"

// The compiler does not compare the text with the type, so renaming a class leaves its registered
// name as it was. A new behaviour needs both its header above and a line here to be known by name.
void RegisterGameplayComponents() {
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
  engine::RegisterComponent<ViewShake>("ViewShake");
}
