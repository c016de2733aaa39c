// A stage's tutorial hint is read before the first shot, so its line must lie over the
// empty backdrop: on no piece and no ball, at any window shape the game supports.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/stages.h"
#include "gameplay/SimpleRotator.h"
#include "gameplay/TutorialGuide.h"
#include "gameplay/ping_pong_mover.h"
#include "platform/camera.h"
#include "platform/draw2d.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "stage_fixture.h"

namespace test {
namespace {

// The stages whose files hold a tutorial hint, read when the test program starts.
std::vector<int> StagesWithHints() {
  std::vector<int> found;
  for (int n = 1; n <= stages::kLastStage; ++n) {
    std::ifstream in(std::string(TWINORBS_ASSET_DIR) + "/stages/1-" + std::to_string(n) + ".json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("\"TutorialGuide\"") != std::string::npos) found.push_back(n);
  }
  return found;
}

// Screen pixels, origin at the bottom left.
struct Box {
  float left = std::numeric_limits<float>::max(), bottom = left;
  float right = std::numeric_limits<float>::lowest(), top = right;
  void Add(engine::Vector2 p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    bottom = std::min(bottom, p.y), top = std::max(top, p.y);
  }
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && bottom < o.top && o.bottom < top; }
};

// The mover of the object or of one above it, or null.
template <class Mover>
const Mover* MoverOf(const engine::Transform& t) {
  for (const engine::Transform* at = &t; at; at = at->parent())
    if (const auto* mover = at->gameObject().GetComponent<Mover>()) return mover;
  return nullptr;
}

// The screen box of a drawn shape over all the places it takes: its mesh's corners (a
// cylinder is two units tall) through its transform and the stage camera, at both ends of
// its back-and-forth and all round its turn.
Box ScreenBox(const engine::MeshRenderer& shape, const engine::Camera& camera) {
  const engine::Transform& t = shape.transform();
  const auto* slide = MoverOf<PingPongMover>(t);
  const auto* turn = MoverOf<SimpleRotator>(t);
  const float halfY = shape.shape == engine::MeshShape::Cylinder ? 1.0f : 0.5f;
  Box box;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-halfY, halfY})
      for (float z : {-0.5f, 0.5f}) {
        const engine::Vector3 corner = t.TransformPoint({x, y, z});
        for (engine::Vector3 shift : {engine::Vector3{}, slide ? slide->offset : engine::Vector3{}})
          for (int step = 0; step < (turn ? 24 : 1); ++step) {
            engine::Vector3 p = corner;
            if (turn) {  // about the world's y axis through the turning object
              const engine::Vector3 c = turn->transform().position();
              const float a = static_cast<float>(step) * std::numbers::pi_v<float> / 12;
              const float dx = p.x - c.x, dz = p.z - c.z;
              p.x = c.x + dx * std::cos(a) + dz * std::sin(a);
              p.z = c.z - dx * std::sin(a) + dz * std::cos(a);
            }
            const engine::Vector3 screen = camera.WorldToScreenPoint(p + shift);
            box.Add({screen.x, screen.y});
          }
      }
  return box;
}

// The hint as drawn: its lines centred in its rectangle, the widest one's measured width
// across and the font's height each, from reference pixels to the window's.
Box ScreenBox(const ui::Text& hint, int screenHeight) {
  const auto& rect = dynamic_cast<const ui::RectTransform&>(hint.transform());
  const float width = TutorialGuide::WidestLine(hint.text(), hint.fontSize());
  const auto lines = std::count(hint.text().begin(), hint.text().end(), '\n') + 1;
  const float scale = engine::draw::CanvasScale(screenHeight);
  const engine::Vector3 centre = rect.position();
  const float halfHeight = hint.fontSize() * static_cast<float>(lines) / 2;
  Box box;
  box.Add({(centre.x - width / 2) * scale, (centre.y - halfHeight) * scale});
  box.Add({(centre.x + width / 2) * scale, (centre.y + halfHeight) * scale});
  return box;
}

struct Shape {
  int width, height;
};

// 16:9, 4:3, 21:9 and a phone held upright: the play area fills the window's height, its
// width, or neither.
constexpr Shape kShapes[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {720, 1280}};

class StageHint : public StageTest, public ::testing::WithParamInterface<std::tuple<int, Shape>> {};

TEST_P(StageHint, LiesOnNoPiece) {
  const auto [n, screen] = GetParam();
  game.SetScreen(screen.width, screen.height);
  ASSERT_NO_FATAL_FAILURE(PlayStageFile(n));
  Steps(2);  // the hint fits its line to its box on its first frames
  std::vector<TutorialGuide*> hints = engine::FindObjectsOfType<TutorialGuide>();
  ASSERT_EQ(hints.size(), 1u);
  const ui::Text* line = nullptr;
  for (engine::Transform* child : hints[0]->transform().children())
    if ((line = child->gameObject().GetComponent<ui::Text>())) break;
  ASSERT_NE(line, nullptr) << "the hint has no line";
  const engine::Camera* camera = engine::Camera::main();
  ASSERT_NE(camera, nullptr);
  const Box text = ScreenBox(*line, screen.height);
  for (engine::MeshRenderer* shape : engine::FindObjectsOfType<engine::MeshRenderer>())
    EXPECT_FALSE(ScreenBox(*shape, *camera).Overlaps(text))
        << "\"" << line->text() << "\" lies on " << shape->gameObject().name();
}

INSTANTIATE_TEST_SUITE_P(Stages, StageHint,
                         ::testing::Combine(::testing::ValuesIn(StagesWithHints()), ::testing::ValuesIn(kShapes)),
                         [](const ::testing::TestParamInfo<StageHint::ParamType>& info) {
                           const Shape screen = std::get<1>(info.param);
                           return "Stage" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::to_string(screen.width) + "x" + std::to_string(screen.height);
                         });

}  // namespace
}  // namespace test
