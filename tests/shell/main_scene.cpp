#include "shell/main_scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/replay.h"
#include "common/stages.h"
#include "gameplay/stage_load_guard.h"

namespace test {

void MainScene::Boot() {
  game.LoadScene("main");
  main = UIMain::Instance();
  ASSERT_NE(main, nullptr) << "the main scene has a controller";
  // The guard can be found only once the scene is loaded, so stages added before Boot are
  // remembered by the flag until here.
  if (placeholderStages_) SwitchOffStageGuard();
}

void MainScene::AddPlaceholderStage(int stage) {
  game.engine().AddSceneSource(stages::SceneName(stage), R"({"objects": [ {"name": "Stage"} ]})");
  placeholderStages_ = true;
  if (main) SwitchOffStageGuard();
}

void MainScene::SwitchOffStageGuard() {
  if (auto* guard = game.engine().FindObjectOfType<StageLoadGuard>()) guard->SetEnabled(false);
}

engine::GameObject& MainScene::Screen(const char* path) const {
  engine::Scene* scene = game.engine().GetScene("main");
  engine::GameObject* go = scene ? scene->Find(path) : nullptr;
  if (!go) throw std::runtime_error(std::string("main scene has no ") + path);
  return *go;
}

ui::RectTransform& MainScene::Rect(const char* path) const {
  auto* rt = dynamic_cast<ui::RectTransform*>(&Screen(path).transform());
  if (!rt) throw std::runtime_error(std::string(path) + " has no RectTransform");
  return *rt;
}

std::vector<std::string> MainScene::Sounding() const {
  std::vector<std::string> out;
  // A clip sounding on two voices is listed twice, which lets tests count overlapping sounds.
  for (auto& [voice, state] : game.audio().voices()) out.push_back(state.clip->name);
  return out;
}

void MainScene::Tap(const char* path) {
  // Read once before the press, so an object still sliding is tapped where it was.
  engine::Vector3 p = Screen(path).transform().position();
  game.Touch(0, engine::TouchPhase::Began, {p.x, p.y});
  game.Step();
  game.Touch(0, engine::TouchPhase::Ended, {p.x, p.y});
  game.Step();
}

void MainScene::QuickTap(const char* path) {
  engine::Vector3 p = Screen(path).transform().position();
  game.Touch(0, engine::TouchPhase::Began, {p.x, p.y});
  game.Touch(0, engine::TouchPhase::Ended, {p.x, p.y});
  game.Step();
}

int MainScene::StageScenes() const {
  int n = 0;
  for (auto& scene : game.engine().scenes()) n += scene->isLoaded() && scene->name().starts_with("1-");
  return n;
}

void MainScene::PlaySolution(int stage) {
  std::ifstream in(std::string(TWINORBS_ASSET_DIR) + "/solutions/1-" + std::to_string(stage) + ".replay");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<app::ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(app::ParseReplay(text.str(), events, error)) << error;
  std::uint64_t first = events.front().frame;
  std::uint64_t last = first;
  for (auto& ev : events) {
    if (ev.event.kind != engine::InputEvent::Kind::Touch) continue;
    // Only the gaps between recorded frames count: events at 120 and 126 are six steps apart, and
    // events of one frame go in together.
    for (; last < ev.frame; ++last) game.Step();
    game.Touch(ev.event.touch.fingerId, ev.event.touch.phase, ev.event.touch.position);
  }
}

bool MainScene::StepUntil(const std::function<bool()>& done, float seconds) {
  // Sixty steps make a second, so 0.5 allows 30; a condition that already holds costs no frame.
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    if (done()) return true;
    game.Step();
  }
  return done();
}

}  // namespace test
