#include "stage_lint.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "gameplay/piece_kinds.h"
#include "gameplay/play_area.h"
#include "gameplay/stage_check.h"
#include "platform/camera.h"
#include "stage_names.h"

namespace stagetool {

namespace {

// Every stage is framed by this camera; the game's aiming maps touches through it.
constexpr float kCameraZ = -20;
// The half size of the play plane (z = 0) the 16:9, 60-degree camera shows.
constexpr float kViewHalfHeight = 11.547f;  // 20 * tan(30 degrees)
// About 20.53 units, from 11.547 * 16 / 9.
constexpr float kViewHalfWidth = kViewHalfHeight * 16 / 9;

// Appends the object, then its descendants depth first, so a parent's problems are listed before
// its children's.
void Collect(engine::GameObject& go, std::vector<engine::GameObject*>& out) {
  out.push_back(&go);
  for (engine::Transform* child : go.transform().children()) Collect(child->gameObject(), out);
}

std::string Quoted(const engine::GameObject& go) { return "'" + go.name() + "'"; }

std::string Format(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

void LayoutProblems(const engine::Scene& scene, std::vector<std::string>& out) {
  std::vector<engine::GameObject*> objects;
  for (engine::GameObject* root : scene.roots()) Collect(*root, objects);
  for (engine::GameObject* go : objects) {
    engine::Vector3 at = go->transform().position();
    if (go->name() == "Main Camera" && go->GetComponent<engine::Camera>() &&
        (std::abs(at.x) > 1e-4f || std::abs(at.y) > 1e-4f || std::abs(at.z - kCameraZ) > 1e-4f))
      out.push_back("\"Main Camera\" is at (" + Format(at.x) + ", " + Format(at.y) + ", " + Format(at.z) +
                    "), not (0, 0, -20)");
    if (auto* ball = go->GetComponent<PlayerFire>()) {
      float r = go->transform().lossyScale().x * 0.5f;
      if (std::abs(at.x) + r > kViewHalfWidth || std::abs(at.y) + r > kViewHalfHeight || std::abs(at.z) > 1e-4f)
        out.push_back("ball " + Quoted(*go) + " at (" + Format(at.x) + ", " + Format(at.y) + ", " + Format(at.z) +
                      ") is not on screen on the play plane");
      if (ball->maxPow <= 0) out.push_back("ball " + Quoted(*go) + " has maxPow " + Format(ball->maxPow));
      if (ball->strengthRate <= 0)
        out.push_back("ball " + Quoted(*go) + " has strengthRate " + Format(ball->strengthRate));
    }
    if (auto* piece = go->GetComponent<Landmark>()) {
      if (at.Magnitude() > play_area::kRadius)
        out.push_back("piece " + Quoted(*go) + " is " + Format(at.Magnitude()) +
                      " units from the origin, outside the play area");
      const piece_kinds::FieldCheck& check = piece_kinds::Of(piece->mTYPE).check;
      if (check.limit == piece_kinds::FieldCheck::Positive && piece->*check.field <= 0)
        out.push_back(std::string(check.label) + " " + Quoted(*go) + " has " + check.name + " " +
                      Format(piece->*check.field));
    }
  }
}

}  // namespace

std::vector<std::string> StageFileProblems(const std::string& path, std::vector<std::string>* warnings) {
  std::vector<std::string> problems;
  std::ifstream in(path);
  if (!in) return {path + ": cannot be read"};
  std::stringstream text;
  text << in.rdbuf();

  std::string name = std::filesystem::path(path).stem().string();
  if (!stages::ParseSceneName(name)) problems.push_back("the name is not 1-N for a stage N of 1..100");

  app::HeadlessGame game;
  game.log().Clear();
  if (!game.engine().LoadSceneNow(name, text.str(), path)) {
    std::vector<std::string> lines = game.log().lines();
    problems.push_back(lines.empty() ? "does not load as a scene" : lines.back());
  } else if (engine::Scene* scene = game.engine().GetScene(name)) {
    if (std::string problem; !stage_check::IsPlayable(*scene, problem)) problems.push_back(problem);
    LayoutProblems(*scene, problems);
    if (warnings)
      for (const std::string& odd : stage_check::FindOddities(*scene)) warnings->push_back(path + ": warning: " + odd);
  }
  for (std::string& line : problems) line = path + ": " + line;
  return problems;
}

}  // namespace stagetool
