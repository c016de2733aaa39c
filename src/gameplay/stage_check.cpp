/*
 * Judges a loaded stage by walking its whole object tree and looking at managers, balls and
 * pieces. FindProblem stops at the first fault that rules the stage out, while FindOddities goes
 * through everything and gathers remarks on a stage that can still run. Both only read the scene,
 * and both work on the same flat list of objects.
 */
#include "gameplay/stage_check.h"

#include <vector>

#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "platform/camera.h"
#include "platform/physics.h"

namespace stage_check {

namespace {

// Depth first, a parent before its children, so problems are reported in hierarchy order. Nothing
// here skips inactive objects.
void Collect(engine::GameObject& go, std::vector<engine::GameObject*>& out) {
  out.push_back(&go);
  for (engine::Transform* child : go.transform().children()) Collect(child->gameObject(), out);
}

// The pointers are borrowed from the scene and hold only while it keeps its objects.
std::vector<engine::GameObject*> ObjectsOf(const engine::Scene& stage) {
  std::vector<engine::GameObject*> objects;
  for (engine::GameObject* root : stage.roots()) Collect(*root, objects);
  return objects;
}

// Object names come from stage data, so they are escaped before going into a log line.
std::string Quoted(const engine::GameObject& go) { return "'" + engine::EscapeForLog(go.name()) + "'"; }

std::optional<std::string> ManagerProblem(const InGameManager& m) {
  // Pairs each field's name with the address of its reference, so the message can name the first
  // empty one in table order.
  const std::pair<const char*, const engine::Ref<engine::GameObject>*> templates[] = {
      {"g_eff_destroy", &m.g_eff_destroy},
      {"g_eff_fusion_result", &m.g_eff_fusion_result},
      {"g_eff_bump", &m.g_eff_bump},
      {"g_eff_block_die_bomb_broken", &m.g_eff_block_die_bomb_broken},
      {"g_eff_block_Sizedown_broken", &m.g_eff_block_Sizedown_broken},
      {"g_eff_block_SizeUp_broken", &m.g_eff_block_SizeUp_broken},
  };
  for (auto& [field, ref] : templates)
    if (!*ref) return std::string("InGameManager has no ") + field;
  // Four is a minimum. Longer lists pass, but the loop below still checks every entry: with five,
  // an empty last one is reported as index 4.
  if (m.g_eff_block_broken_small.size() < 4)
    return "InGameManager needs 4 templates in g_eff_block_broken_small, has " +
           std::to_string(m.g_eff_block_broken_small.size());
  for (std::size_t i = 0; i < m.g_eff_block_broken_small.size(); ++i)
    if (!m.g_eff_block_broken_small[i])
      return "InGameManager has no g_eff_block_broken_small[" + std::to_string(i) + "]";
  return std::nullopt;
}

std::optional<std::string> BallProblem(const PlayerFire& ball) {
  const engine::GameObject& go = ball.gameObject();
  if (!go.GetComponent<engine::SphereCollider>()) return "ball " + Quoted(go) + " has no SphereCollider";
  if (!go.GetComponent<engine::Rigidbody>()) return "ball " + Quoted(go) + " has no Rigidbody";
  if (!ball.g_itemEff) return "ball " + Quoted(go) + " has no g_itemEff";
  return std::nullopt;
}

// Only an exact zero on a velocity zone is refused; the same value on another kind of piece is
// ignored.
std::optional<std::string> PieceProblem(const Landmark& piece) {
  const engine::GameObject& go = piece.gameObject();
  if (piece.mTYPE == Landmark::_Velocity && piece.addVelocity == 0)
    return "velocity zone " + Quoted(go) + " has addVelocity 0";
  return std::nullopt;
}

}  // namespace

// Builds the path only and does not look whether the file exists: "Foo" gives "stages/Foo.json".
std::string StageFile(const std::string& sceneName) { return "stages/" + sceneName + ".json"; }

std::optional<std::string> FindProblem(const engine::Scene& stage) {
  int managers = 0;
  for (engine::GameObject* go : ObjectsOf(stage)) {
    // GetComponents, not GetComponent, so two managers on one object are both counted.
    for (InGameManager* m : go->GetComponents<InGameManager>()) {
      ++managers;
      if (auto problem = ManagerProblem(*m)) return problem;
    }
    for (PlayerFire* ball : go->GetComponents<PlayerFire>())
      if (auto problem = BallProblem(*ball)) return problem;
    for (Landmark* piece : go->GetComponents<Landmark>())
      if (auto problem = PieceProblem(*piece)) return problem;
  }
  // Counted over the whole tree first, so a faulty manager or piece is reported before a missing
  // or second manager.
  if (managers != 1) return "needs exactly one InGameManager, has " + std::to_string(managers);
  return std::nullopt;
}

std::vector<std::string> FindOddities(const engine::Scene& stage) {
  std::vector<std::string> odd;
  int balls = 0;
  bool camera = false;
  for (engine::GameObject* go : ObjectsOf(stage)) {
    // The name and the Camera must be on the same object; a camera under another name does not
    // count.
    if (go->name() == "Main Camera" && go->GetComponent<engine::Camera>()) camera = true;
    balls += static_cast<int>(go->GetComponents<PlayerFire>().size());
    for (Landmark* piece : go->GetComponents<Landmark>())
      if (!Landmark::IsKnownKind(piece->mTYPE))
        odd.push_back("piece " + Quoted(*go) + " has the unknown kind " +
                      std::to_string(static_cast<int>(piece->mTYPE)) + ": it is solid and no rule reacts to it");
  }
  // Zero balls and three balls are remarked on alike; only the wording for exactly one differs.
  if (balls != 2)
    odd.push_back("has " + std::to_string(balls) + (balls == 1 ? " ball" : " balls") +
                  ", not two: leaving the area never fails the stage");
  if (!camera) odd.push_back("has no \"Main Camera\" with a Camera: no ball can be grabbed");
  return odd;
}

}  // namespace stage_check
