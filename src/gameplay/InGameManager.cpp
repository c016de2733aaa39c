#include "gameplay/InGameManager.h"

#include "common/stages.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/play_area.h"
#include "gameplay/play_context.h"
#include "gameplay/stage_check.h"
#include "gameplay/stage_moments.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/physics.h"

namespace {

// The stage's own camera, which a fail shakes.
engine::GameObject* StageView() {
  engine::Camera* view = engine::Camera::FindByObjectName("Main Camera");
  return view ? &view->gameObject() : nullptr;
}

}  // namespace

engine::Ref<InGameManager> InGameManager::_instance;

// The scene is searched only while the cached reference is empty, and a search that found nothing
// is repeated on the next call.
InGameManager* InGameManager::Instance() {
  if (!_instance) _instance = engine::FindObjectOfType<InGameManager>();
  return _instance.get();
}

void InGameManager::Describe(engine::Fields& f) {
  f("g_eff_destroy", g_eff_destroy);
  f("g_eff_fusion_result", g_eff_fusion_result);
  f("g_eff_bump", g_eff_bump);
  f("g_eff_block_broken_small", g_eff_block_broken_small);
  f("g_eff_block_die_bomb_broken", g_eff_block_die_bomb_broken);
  f("g_eff_block_Sizedown_broken", g_eff_block_Sizedown_broken);
  f("g_eff_block_SizeUp_broken", g_eff_block_SizeUp_broken);
  f("b_sucEff", b_sucEff);
  f("mPlayerFire", mPlayerFire);
  f("magnetDis", magnetDis);
  f("magnetPow", magnetPow);
  f("destoryNum", destoryNum);
}

bool InGameManager::RefuseBadStage() {
  engine::Scene* stage = gameObject().scene();
  if (!stage) return false;
  std::string problem;
  if (stage_check::IsPlayable(*stage, problem)) return false;
  engine::Log("stage " + engine::EscapeForLog(stage_check::StageFile(stage->name())) + ": " + problem +
              "; back to the title");
  // Nothing of the stage may act on the frames it has left.
  for (engine::GameObject* root : stage->roots()) root->SetActive(false);
  engine::Engine& e = engine::Current();
  if (play_context::Controller* controller = play_context::Find()) {
    e.UnloadScene(stage->name());
    controller->BackToTitle();
  } else {
    e.LoadScene("main");  // the stage was opened on its own: the title replaces it
  }
  return true;
}

void InGameManager::Start() {
  if (RefuseBadStage()) return;
  for (engine::GameObject* effect : {g_eff_destroy.get(), g_eff_fusion_result.get(), g_eff_block_die_bomb_broken.get(),
                                     g_eff_block_Sizedown_broken.get(), g_eff_block_SizeUp_broken.get()})
    if (effect) effect->SetActive(false);
  for (auto& effect : g_eff_block_broken_small)
    if (effect) effect->SetActive(false);

  mPlayerFire.clear();
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>()) mPlayerFire.emplace_back(ball);

  // The list is taken before TempLoad can add the main scene, so the cameras which that scene
  // brings are not touched here.
  std::vector<engine::Camera*> cameras = engine::FindObjectsOfType<engine::Camera>();
  for (engine::Camera* camera : cameras)
    if (auto* listener = camera->gameObject().GetComponent<engine::AudioListener>()) listener->SetEnabled(false);
  if (!play_context::Find()) StartCoroutine(TempLoad());
  // Cameras with "UI" in their object's name keep their own aspect; the others get 16:9.
  for (engine::Camera* camera : cameras)
    if (camera->gameObject().name().find("UI") == std::string::npos) camera->SetAspect(kStageAspect);
}

// Adds the main scene next to the stage, then looks once a frame for the controller. The wait has
// no time limit. A stage scene named "1-7" is reported as 7, and a scene with any other kind of
// name as no stage.
engine::Routine InGameManager::TempLoad() {
  engine::Current().LoadScene("main", engine::LoadSceneMode::Additive);
  while (true) {
    co_await engine::NextFrame{};
    if (play_context::Controller* controller = play_context::Find()) {
      // The stage opened is the current one, so a restart or the advance goes on from it.
      const engine::Scene* scene = gameObject().scene();
      controller->MainSceneUnderStage(scene ? stages::ParseSceneName(scene->name()) : std::nullopt);
      co_return;
    }
  }
}

void InGameManager::Update() {
  if (mPlayerFire.size() != 2) return;
  bool outside[2];
  for (int k = 0; k < 2; ++k) {
    PlayerFire* ball = mPlayerFire[k].get();
    outside[k] =
        ball && ball->mSTATE() == PlayerFire::_FIRE && ball->transform().position().Magnitude() > play_area::kRadius;
  }
  // Only the two balls fusing clears the stage: one ball that can never come back while
  // the other rests, or waits unlaunched (a launch out after it puts both outside), is
  // already the loss.
  bool stranded = false;
  for (int k = 0; k < 2; ++k) {
    const PlayerFire* other = mPlayerFire[1 - k].get();
    const bool otherCannotChase = other && (other->mSTATE() != PlayerFire::_FIRE || AtRest(other));
    stranded = stranded || (outside[k] && otherCannotChase && GoneForGood(*mPlayerFire[k]));
  }
  if (!(outside[0] && outside[1]) && !stranded) return;
  // The balls fly on under physics alone; with their behaviours gone they count as gone,
  // so the loss is reported once.
  for (auto& ball : mPlayerFire)
    if (ball) engine::Destroy(*ball);
  play_context::PlayEffect(SoundManager::_die);
  stage_moments::Fail(gameObject().scene(), {}, StageView());
  if (play_context::Controller* controller = play_context::Find())
    controller->StageFailed(play_context::FailReason::OutOfBounds);
}

bool InGameManager::AtRest(const PlayerFire* ball) {
  constexpr float kStill = 0.01f;  // units per second
  // A ball under gravity never counts as resting, even when it is momentarily still, as at the top
  // of its arc.
  return ball && ball->mSTATE() == PlayerFire::_FIRE && !ball->isGravity && ball->mRigidbody &&
         ball->mRigidbody->velocity().Magnitude() < kStill;
}

bool InGameManager::GoneForGood(const PlayerFire& ball) {
  if (!ball.mRigidbody) return false;
  const engine::Vector3 at = ball.transform().position();
  const engine::Vector3 velocity = ball.mRigidbody->velocity();
  const engine::Vector3 gravity = ball.isGravity ? engine::physics::gravity() : engine::Vector3::Zero();
  if (gravity.SqrMagnitude() > 0) {
    // A falling ball may still come back down into the area, until it is beyond the whole
    // area in the way it falls and not rising: from there it only falls further.
    const engine::Vector3 down = gravity.Normalized();
    if (math::Dot(at, down) <= play_area::kRadius || math::Dot(velocity, down) < 0) return false;
    return NothingCanTurn(ball, at, velocity) && NothingCanTurn(ball, at, down);
  }
  if (math::Dot(velocity, at) <= 0) return false;  // at rest, or heading back in
  return NothingCanTurn(ball, at, velocity);
}

bool InGameManager::NothingCanTurn(const PlayerFire& ball, engine::Vector3 at, engine::Vector3 heading) {
  // Nothing around it (a zone it is inside may still turn it) and nothing ahead: no piece,
  // zone or ball will ever bring it back.
  namespace physics = engine::physics;
  const auto triggers = engine::QueryTriggerInteraction::Collide;
  for (engine::Collider* c : physics::OverlapSphere(at, ball.radius(), physics::kDefaultRaycastLayers, triggers))
    if (&c->gameObject() != &ball.gameObject()) return false;
  return heading.SqrMagnitude() == 0 ||
         !physics::SphereCast(at, ball.radius(), heading.Normalized(), physics::kInfinity,
                              physics::kDefaultRaycastLayers, triggers);
}

void InGameManager::DieEff(play_context::FailReason why) {
  std::vector<engine::Vector3> endings;
  for (auto& ball : mPlayerFire) {
    if (!ball) continue;
    endings.push_back(ball->transform().position());
    if (g_eff_destroy) {
      engine::GameObject& clone = engine::Instantiate(*g_eff_destroy);
      clone.transform().SetPosition(ball->transform().position());
      clone.SetActive(true);
    }
    engine::Destroy(ball->gameObject());
  }
  play_context::PlayEffect(SoundManager::_die);
  stage_moments::Fail(gameObject().scene(), endings, StageView());
  if (play_context::Controller* controller = play_context::Find()) controller->StageFailed(why);
}

void InGameManager::SucEff(engine::Vector3 pos) {
  play_context::Controller* controller = play_context::Find();
  if ((controller && controller->FailShown()) || b_sucEff) return;
  b_sucEff = true;
  if (g_eff_fusion_result) {
    g_eff_fusion_result->transform().SetPosition(pos);
    g_eff_fusion_result->SetActive(true);
  }
  play_context::PlayEffect(SoundManager::_fusion);
  stage_moments::BallLook balls[2] = {{pos, engine::Vector3::One()}, {pos, engine::Vector3::One()}};
  for (std::size_t k = 0; k < mPlayerFire.size() && k < 2; ++k) {
    if (!mPlayerFire[k]) continue;
    const engine::Transform& ball = mPlayerFire[k]->transform();
    balls[k].position = ball.position();
    balls[k].scale = ball.lossyScale();
    if (auto* look = mPlayerFire[k]->gameObject().GetComponent<engine::MeshRenderer>()) balls[k].colour = look->color;
  }
  stage_moments::Fusion(gameObject().scene(), pos, balls[0], balls[1]);
  if (controller) controller->StageCleared({pos, {balls[0].colour, balls[1].colour}});
}

// Works on a clone, so the template can serve again and several effects can be visible at once.
// The clone is destroyed after kEffectLifetime, and an empty reference shows nothing.
void InGameManager::ShowEffect(const engine::Ref<engine::GameObject>& effect, engine::Vector3 pos) {
  if (!effect) return;
  engine::GameObject& clone = engine::Instantiate(*effect);
  clone.transform().SetPosition(pos);
  clone.SetActive(true);
  engine::Destroy(clone, kEffectLifetime);
}

void InGameManager::bumpEff(engine::Vector3 pos) { ShowEffect(g_eff_bump, pos); }

void InGameManager::DestoryEff(engine::Vector3 pos, bool bigSize, Landmark::TYPE type) {
  auto slot = [this](std::size_t i) {
    return i < g_eff_block_broken_small.size() ? g_eff_block_broken_small[i] : engine::Ref<engine::GameObject>();
  };
  const piece_kinds::PieceKind& kind = piece_kinds::Of(type);
  engine::Ref<engine::GameObject> effect;
  switch (kind.broken) {
    case piece_kinds::BrokenLook::Slot0:
    case piece_kinds::BrokenLook::Slot1:
    case piece_kinds::BrokenLook::Slot2:
    case piece_kinds::BrokenLook::Slot3:
      effect = slot(static_cast<std::size_t>(kind.broken));
      break;
    case piece_kinds::BrokenLook::Bomb:
      effect = g_eff_block_die_bomb_broken;
      break;
    case piece_kinds::BrokenLook::SizeUpOrDown:
      effect = bigSize ? g_eff_block_SizeUp_broken : g_eff_block_Sizedown_broken;
      break;
  }
  play_context::PlayEffect(kind.brokenSound);
  ShowEffect(effect, pos);
  ++destoryNum;
}
