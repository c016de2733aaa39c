#include "shell/main_scene.h"

#include <gtest/gtest.h>

namespace test {

void MainScene::Boot() {
  game.LoadScene("main");
  main = UIMain::Instance();
  ASSERT_NE(main, nullptr) << "the main scene has a controller";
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
  for (auto& [voice, state] : game.audio().voices()) out.push_back(state.clip->name);
  return out;
}

}  // namespace test
