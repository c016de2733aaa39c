#include "platform/sim/achievements_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui.h"

namespace engine::sim {

namespace {

using engine::Color;
using engine::Vector2;

constexpr float kRowHeight = 56;
constexpr float kPanelWidth = 900;
constexpr Color kUnlocked{1.0f, 0.84f, 0.3f, 1};
constexpr Color kLocked{0.6f, 0.6f, 0.65f, 1};

// Anchors are shares of the parent's rectangle, and size is added to the span between them.
// Anchors from 0 to 1 with size 0 fill the parent; a width of -80 on the 900 wide panel gives 820,
// clear by 40 on both sides. Callers fill the fields by position, so their order matters.
struct Placement {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 size{100, 100};
  Vector2 position{0, 0};
};

engine::GameObject& UiObject(std::string name, engine::GameObject* parent, const Placement& at) {
  engine::GameObject& go = engine::Current().CreateObject(std::move(name));
  go.SetLayer(engine::layers::kUI);
  auto& rect = go.AddComponent<ui::RectTransform>();
  if (parent) rect.SetParent(&parent->transform(), false);
  rect.SetAnchorMin(at.anchorMin);
  rect.SetAnchorMax(at.anchorMax);
  rect.SetPivot(at.pivot);
  rect.SetSizeDelta(at.size);
  rect.SetAnchoredPosition(at.position);
  return go;
}

ui::Text& AddText(engine::GameObject& go, std::string text, float size, Color color, engine::draw::Align align) {
  auto& label = go.AddComponent<ui::Text>();
  label.SetText(std::move(text));
  label.SetFontSize(size);
  label.SetColor(color);
  label.SetAlignment(align);
  // Labels take no touches, so a tap on the word "Close" lands on the button beneath it.
  label.SetRaycastTarget(false);
  return label;
}

// A locked achievement with some progress shows how far along it is, in whole percent
// rounded down, so that nothing short of done reads "100 %".
std::string LockedState(double percent) {
  const int whole = static_cast<int>(std::floor(std::clamp(percent, 0.0, 99.0)));
  return whole > 0 ? "Locked  " + std::to_string(whole) + " %" : "Locked";
}

}  // namespace

engine::GameObject& OpenAchievementsScreen(const std::vector<AchievementRow>& rows) {
  ui::RegisterComponents();
  engine::GameObject& root = UiObject("AchievementsScreen", nullptr, {});
  root.AddComponent<ui::Canvas>().SetSortingOrder(kAchievementsScreenOrder);
  engine::Current().DontDestroyOnLoad(root);

  // The dim layer takes every touch that misses the panel, so the game below stays still.
  engine::GameObject& dim = UiObject("Dim", &root, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  dim.AddComponent<ui::Image>().SetColor({0, 0, 0, 0.7f});

  // Raised by half the menus' banner strip (120 high along the bottom), so that the whole
  // list and its button stay clear of the banner.
  const float panelHeight = 260 + kRowHeight * static_cast<float>(rows.size());
  engine::GameObject& panel = UiObject("Panel", &root, {.size = {kPanelWidth, panelHeight}, .position = {0, 60}});
  panel.AddComponent<ui::Image>().SetColor({0.12f, 0.14f, 0.2f, 1});

  engine::GameObject& title = UiObject("Title", &panel, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 90}, {0, -20}});
  AddText(title, "Achievements", 56, Color::White(), engine::draw::Align::Center);

  for (std::size_t i = 0; i < rows.size(); ++i) {
    const float y = -120 - kRowHeight * static_cast<float>(i);
    engine::GameObject& row =
        UiObject("Row" + std::to_string(i), &panel, {{0, 1}, {1, 1}, {0.5f, 1}, {-80, kRowHeight}, {0, y}});
    const Color color = rows[i].unlocked ? kUnlocked : kLocked;
    engine::GameObject& name = UiObject("Name", &row, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    AddText(name, rows[i].name, 40, color, engine::draw::Align::Left);
    engine::GameObject& state = UiObject("State", &row, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    AddText(state, rows[i].unlocked ? "Unlocked" : LockedState(rows[i].percent), 40, color, engine::draw::Align::Right);
  }

  engine::GameObject& close = UiObject("Close", &panel, {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {320, 90}, {0, 30}});
  close.AddComponent<ui::Image>().SetColor({0.25f, 0.55f, 0.95f, 1});
  auto& button = close.AddComponent<ui::Button>();
  engine::Ref<engine::GameObject> screen(root);
  auto closeScreen = [screen] {
    if (screen) engine::Destroy(*screen);
  };
  button.onClick.AddListener(root, closeScreen);
  // The back key closes the list and reaches nothing of the game below it.
  root.AddComponent<ui::ModalScreen>().onBack = closeScreen;
  engine::GameObject& label = UiObject("Label", &close, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  AddText(label, "Close", 44, Color::White(), engine::draw::Align::Center);
  return root;
}

}  // namespace engine::sim
