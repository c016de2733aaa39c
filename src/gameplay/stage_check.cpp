#include "gameplay/stage_check.h"

#include <vector>

#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/piece_kinds.h"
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

bool Refuse(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

bool ManagerIsSound(const InGameManager& m, std::string& error) {
  const std::pair<const char*, const engine::Ref<engine::GameObject>*> templates[] = {
      {"g_eff_destroy", &m.g_eff_destroy},
      {"g_eff_fusion_result", &m.g_eff_fusion_result},
      {"g_eff_bump", &m.g_eff_bump},
      {"g_eff_block_die_bomb_broken", &m.g_eff_block_die_bomb_broken},
      {"g_eff_block_Sizedown_broken", &m.g_eff_block_Sizedown_broken},
      {"g_eff_block_SizeUp_broken", &m.g_eff_block_SizeUp_broken},
  };
  for (auto& [field, ref] : templates)
    if (!*ref) return Refuse(error, std::string("InGameManager has no ") + field);
  if (m.g_eff_block_broken_small.size() < 4)
    return Refuse(error, "InGameManager needs 4 templates in g_eff_block_broken_small, has " +
                             std::to_string(m.g_eff_block_broken_small.size()));
  for (std::size_t i = 0; i < m.g_eff_block_broken_small.size(); ++i)
    if (!m.g_eff_block_broken_small[i])
      return Refuse(error, "InGameManager has no g_eff_block_broken_small[" + std::to_string(i) + "]");
  return true;
}

bool BallIsSound(const PlayerFire& ball, std::string& error) {
  const engine::GameObject& go = ball.gameObject();
  if (!go.GetComponent<engine::SphereCollider>()) return Refuse(error, "ball " + Quoted(go) + " has no SphereCollider");
  if (!go.GetComponent<engine::Rigidbody>()) return Refuse(error, "ball " + Quoted(go) + " has no Rigidbody");
  if (!ball.g_itemEff) return Refuse(error, "ball " + Quoted(go) + " has no g_itemEff");
  return true;
}

// A zero that the kind's rule would divide by.
bool PieceIsSound(const Landmark& piece, std::string& error) {
  const piece_kinds::FieldCheck& check = piece_kinds::Of(piece.mTYPE).check;
  if (check.limit == piece_kinds::FieldCheck::NonZero && piece.*check.field == 0)
    return Refuse(error, std::string(check.label) + " " + Quoted(piece.gameObject()) + " has " + check.name + " 0");
  return true;
}

}  // namespace

// Builds the path only and does not look whether the file exists: "Foo" gives "stages/Foo.json".
std::string StageFile(const std::string& sceneName) { return "stages/" + sceneName + ".json"; }

bool IsPlayable(const engine::Scene& stage, std::string& error) {
  int managers = 0;
  for (engine::GameObject* go : ObjectsOf(stage)) {
    for (InGameManager* m : go->GetComponents<InGameManager>()) {
      ++managers;
      if (!ManagerIsSound(*m, error)) return false;
    }
    for (PlayerFire* ball : go->GetComponents<PlayerFire>())
      if (!BallIsSound(*ball, error)) return false;
    for (Landmark* piece : go->GetComponents<Landmark>())
      if (!PieceIsSound(*piece, error)) return false;
  }
  if (managers != 1) return Refuse(error, "needs exactly one InGameManager, has " + std::to_string(managers));
  return true;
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
