// The runtime of one stage: the singleton the balls report to. It shows the effects of
// fusion, death, hits and broken pieces with their sounds, counts broken pieces, holds the
// tuning of the pull between the balls, fails the stage once the balls can no longer meet
// (both launched balls out of the play area, or one gone out of it for good while the other
// rests or was never launched), prepares the stage's cameras and listeners, and brings up the main scene
// when the stage scene was opened on its own. A stage file that cannot be played is
// refused here, on the stage's first frame, and the game goes back to the title.
#pragma once

#include <vector>

#include "gameplay/Landmark.h"
#include "gameplay/play_context.h"
#include "platform/engine.h"

class PlayerFire;

class InGameManager : public engine::Behaviour {
 public:
  // Effects live this long, in seconds of game time (death effects stay).
  static constexpr float kEffectLifetime = 3.0f;
  static constexpr float kStageAspect = 16.0f / 9.0f;

  engine::Ref<engine::GameObject> g_eff_destroy;        // death effect template, one clone per ball
  engine::Ref<engine::GameObject> g_eff_fusion_result;  // shown itself, not cloned
  engine::Ref<engine::GameObject> g_eff_bump;           // hit effect template
  // Broken-piece templates by kind: 0 plain and every kind without a slot, 1 stick,
  // 2 bounce, 3 one-way.
  std::vector<engine::Ref<engine::GameObject>> g_eff_block_broken_small;
  engine::Ref<engine::GameObject> g_eff_block_die_bomb_broken;
  engine::Ref<engine::GameObject> g_eff_block_Sizedown_broken;
  engine::Ref<engine::GameObject> g_eff_block_SizeUp_broken;
  std::vector<engine::Ref<PlayerFire>> mPlayerFire;  // gathered on the first frame
  float magnetDis = 5;                               // reach of the pull between the balls
  float magnetPow = 0.5f;                            // strength of the pull, per frame
  int destoryNum = 0;                                // pieces broken in this attempt

  // The manager of the loaded stage, or null; never creates one.
  static InGameManager* Instance();

  // Both balls die and the stage fails, for the reason given.
  void DieEff(play_context::FailReason why);
  // The balls fused at `pos`: the stage is cleared, once.
  void SucEff(engine::Vector3 pos);
  void bumpEff(engine::Vector3 pos);
  // A piece of kind `type` was broken at `pos`; `bigSize` picks the growing size effect.
  void DestoryEff(engine::Vector3 pos, bool bigSize, Landmark::TYPE type);

  void Start() override;
  void Update() override;
  void Describe(engine::Fields& f) override;

 private:
  engine::Routine TempLoad();
  // A launched ball outside the play area that nothing can bring back.
  static bool GoneForGood(const PlayerFire& ball);
  static bool NothingCanTurn(const PlayerFire& ball, engine::Vector3 at, engine::Vector3 heading);
  // Launched and lying still: it moves no more by itself.
  static bool AtRest(const PlayerFire* ball);
  bool RefuseBadStage();
  void ShowEffect(const engine::Ref<engine::GameObject>& effect, engine::Vector3 pos);

  static engine::Ref<InGameManager> _instance;
  bool b_sucEff = false;
};
