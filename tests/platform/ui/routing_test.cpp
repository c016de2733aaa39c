#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_rows.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using engine::TouchPhase;

// A button of size w x h whose centre is `x, y` from the middle of the canvas.
std::string ButtonJson(const std::string& name, float x, float y, float w, float h, const std::string& extra = "",
                       const std::string& type = "Button") {
  // `extra` is pasted straight after the value of "type", so when it isn't empty it must begin
  // with a comma. `type` lets a test put a registered subclass in place of the plain Button. Names
  // go in unescaped, so they must not contain quotes.
  return R"({ "name": ")" + name + R"(", "components": [ { "type": "RectTransform", "sizeDelta": [)" +
         std::to_string(w) + ", " + std::to_string(h) + R"(], "anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(] }, { "type": "Image" }, { "type": ")" + type + R"(" )" + extra + " } ] }";
}

// Counts the click actions of the named buttons.
class Clicks {
 public:
  // The listener holds its own copy of the name but a pointer to this object, so the Clicks must
  // stay alive and in place for as long as the button can still be clicked.
  void Watch(ui::Button& b, const std::string& name) {
    b.onClick.AddListener([this, name] { names.push_back(name); });
  }
  // For tests that only care how often a button clicked; those that care about order compare
  // `names` itself.
  int Of(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
  std::vector<std::string> names;
};

// One scripted touch. In Frames the outer vector is the sequence of frames and the inner one holds
// the touches sent before that frame's Step; an empty inner vector is a frame in which nothing new
// happens and held fingers stay down.
struct TouchEvent {
  int finger;
  TouchPhase phase;
  Vector2 at;  // screen pixels on a 1920 x 1080 window
};
using Frames = std::vector<std::vector<TouchEvent>>;

struct TapCase {
  const char* label;
  Frames frames;
  std::vector<std::string> clicked;
};

class Taps : public UiFixture, public ::testing::WithParamInterface<TapCase> {};

// A spans x 560..760 and B x 860..1060, both y 490..590; Off takes no clicks.
TEST_P(Taps, AClickIsAPressAndReleaseOnTheSameInteractableButton) {
  Load(CanvasScene(ButtonJson("A", -300, 0, 200, 100) + ", " + ButtonJson("B", 0, 0, 200, 100) + ", " +
                   ButtonJson("Off", 300, 0, 200, 100, R"(, "interactable": false)")));
  Clicks clicks;
  // Off is watched as well, so a click that wrongly reached a non-interactable button would show
  // up in the list.
  for (const char* n : {"A", "B", "Off"}) clicks.Watch(Get<ui::Button>(std::string("Canvas/") + n), n);
  for (const auto& frame : GetParam().frames) {
    // Every touch of the frame goes in before the one Step below. Stepping after each touch would
    // turn DownAndUpInOneFrame into an ordinary tap over two frames.
    for (const TouchEvent& t : frame) Touch(t.phase, t.at, t.finger);
    Step();
  }
  EXPECT_EQ(clicks.names, GetParam().clicked);
}

// The button centres follow from their offsets to the middle of the window at (960, 540): 960 -
// 300 = 660 for A and 960 + 300 = 1260 for Off. kNowhere lies outside all three. The callback
// cases below reuse kOnB for a button in the middle.
constexpr Vector2 kOnA{660, 540}, kOnB{960, 540}, kOnOff{1260, 540}, kNowhere{100, 100};

INSTANTIATE_TEST_SUITE_P(
    Sequences, Taps,
    ::testing::Values(
        TapCase{"Tap", {{{0, TouchPhase::Began, kOnA}}, {{0, TouchPhase::Ended, kOnA}}}, {"A"}},
        TapCase{"DownAndUpInOneFrame", {{{0, TouchPhase::Began, kOnB}, {0, TouchPhase::Ended, kOnB}}}, {"B"}},
        TapCase{"HeldThenReleased",
                {{{0, TouchPhase::Began, kOnA}},
                 {},
                 {},
                 {{0, TouchPhase::Moved, kOnA + Vector2{30, 20}}},
                 {{0, TouchPhase::Ended, kOnA}}},
                {"A"}},
        TapCase{"ReleasedOnAnotherButton",
                {{{0, TouchPhase::Began, kOnA}}, {{0, TouchPhase::Moved, kOnB}}, {{0, TouchPhase::Ended, kOnB}}},
                {}},
        TapCase{"SlidOffAndBack",
                {{{0, TouchPhase::Began, kOnA}},
                 {{0, TouchPhase::Moved, kNowhere}},
                 {{0, TouchPhase::Moved, kOnA}},
                 {{0, TouchPhase::Ended, kOnA}}},
                {"A"}},
        TapCase{"PressedOutsideReleasedOn",
                {{{0, TouchPhase::Began, kNowhere}}, {{0, TouchPhase::Moved, kOnA}}, {{0, TouchPhase::Ended, kOnA}}},
                {}},
        TapCase{"NotInteractable", {{{0, TouchPhase::Began, kOnOff}}, {{0, TouchPhase::Ended, kOnOff}}}, {}},
        TapCase{"Canceled", {{{0, TouchPhase::Began, kOnA}}, {{0, TouchPhase::Canceled, kOnA}}}, {}},
        TapCase{"TwoFingersEachClickTheirOwn",
                {{{0, TouchPhase::Began, kOnA}},
                 {{1, TouchPhase::Began, kOnB}},
                 {{1, TouchPhase::Ended, kOnB}},
                 {{0, TouchPhase::Ended, kOnA}}},
                {"B", "A"}}),
    test::ByLabel());

struct Layer {
  const char* label;
  std::string json;  // what lies over the two buttons, after them in the hierarchy
  std::vector<std::string> clicked;
};

class Layers : public UiFixture, public ::testing::WithParamInterface<Layer> {};

// Under is 400 x 400, Over 100 x 100 on top of its middle.
TEST_P(Layers, TouchesGoToTheTopmostTargetInHierarchyOrder) {
  // The comma is added only when there is a layer, since a trailing one would not be valid JSON.
  // The order of the strings is the order in the hierarchy, which is what puts Over above Under
  // and the layer above both.
  Load(CanvasScene(ButtonJson("Under", 0, 0, 400, 400) + ", " + ButtonJson("Over", 0, 0, 100, 100) +
                   (GetParam().json.empty() ? "" : ", " + GetParam().json)));
  Clicks clicks;
  // No case expects Under to click. It is watched to catch a touch that falls through whatever
  // lies on top of it.
  clicks.Watch(Get<ui::Button>("Canvas/Under"), "Under");
  clicks.Watch(Get<ui::Button>("Canvas/Over"), "Over");
  Tap({960, 540});
  EXPECT_EQ(clicks.names, GetParam().clicked);
}

// At 600 x 600 the image covers both buttons, so the tap in the middle always meets it first if it
// takes touches at all. `fields` follows the same rule as `extra` in ButtonJson and begins with a
// comma; `active` belongs to the object, not to the Image.
std::string ImageJson(const std::string& name, const std::string& fields, bool active = true) {
  return R"({ "name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [ { "type": "RectTransform", "sizeDelta": [600, 600] }, { "type": "Image" )" + fields +
         " } ] }";
}

INSTANTIATE_TEST_SUITE_P(
    Covers, Layers,
    ::testing::Values(
        Layer{"Nothing", "", {"Over"}},
        Layer{"ImageThatIsNoTarget", ImageJson("Glass", R"(, "raycastTarget": false)"), {"Over"}},
        Layer{"ImageThatIsATarget", ImageJson("Shield", ""), {}},
        Layer{"TransparentImageStillBlocks", ImageJson("Shield", R"(, "color": [1, 1, 1, 0])"), {}},
        Layer{"InactiveImage", ImageJson("Ghost", "", false), {"Over"}},
        Layer{"DisabledButtonBlocks", ButtonJson("Locked", 0, 0, 600, 600, R"(, "interactable": false)"), {}}),
    test::ByLabel());

// The label is stretched over the whole button, so the tap in the middle is on the label's
// rectangle too. The click must still arrive at the Button on the parent, and exactly once.
TEST_F(UiFixture, ATouchOnALabelGoesToTheButtonAboveIt) {
  Load(CanvasScene(R"({ "name": "Start", "components": [ { "type": "RectTransform", "sizeDelta": [300, 100] },
      { "type": "Image" }, { "type": "Button" } ],
      "children": [ { "name": "Label", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [0, 0] }, { "type": "Text", "text": "Start" } ] } ] })"));
  Clicks clicks;
  clicks.Watch(Get<ui::Button>("Canvas/Start"), "Start");
  Tap({960, 540});
  EXPECT_EQ(clicks.names, (std::vector<std::string>{"Start"}));
}

// Overlay is loaded first, so by hierarchy order alone Menu would lie on top of it. Its sorting
// order of 10 against 0 has to win. The two buttons cover the same 200 x 200 square, so one tap
// decides between them.
TEST_F(UiFixture, ALaterSortingOrderLiesOnTopWhateverTheLoadOrder) {
  auto canvas = [](const std::string& name, int order) {
    return R"({ "name": ")" + name +
           R"(", "components": [ { "type": "RectTransform" }, { "type": "Canvas", "sortingOrder": )" +
           std::to_string(order) + R"( } ], "children": [ )" + ButtonJson("Button", 0, 0, 200, 200) + " ] }";
  };
  Load(R"({ "objects": [ )" + canvas("Overlay", 10) + ", " + canvas("Menu", 0) + " ] }");
  Clicks clicks;
  clicks.Watch(Get<ui::Button>("Overlay/Button"), "Overlay");
  clicks.Watch(Get<ui::Button>("Menu/Button"), "Menu");
  Tap({960, 540});
  EXPECT_EQ(clicks.names, (std::vector<std::string>{"Overlay"}));
}

// A tap at a point of a window of the given size, and whether it should hit the button in the
// corner.
struct WindowTap {
  int width, height;
  Vector2 at;  // screen pixels
  bool clicks;
};

class WindowTaps : public UiFixture, public ::testing::WithParamInterface<WindowTap> {};

// The button is 100 x 100, 20 in from the top-right corner of the canvas.
TEST_P(WindowTaps, ScreenPixelsMapToTheCanvasByTheWindowHeight) {
  const WindowTap& w = GetParam();
  Load(CanvasScene(R"({ "name": "Close", "components": [ { "type": "RectTransform", "anchorMin": [1, 1],
      "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20] }, { "type": "Image" }, { "type": "Button" } ] })"));
  // The scene is already loaded when the window changes size. The Step gives the canvas a frame at
  // the new size before the tap is placed.
  SetScreen(w.width, w.height);
  Step();
  Clicks clicks;
  clicks.Watch(Get<ui::Button>("Canvas/Close"), "Close");
  Tap(w.at);
  EXPECT_EQ(clicks.Of("Close"), w.clicks ? 1 : 0);
}

// The canvas is 1080 units high whatever the window, so the scale is height / 1080. At 1280 x 720
// that is 2/3, and the centre (1830, 990) appears at pixel (1220, 660). The misses tap where the
// button would be if the window size were ignored.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowTaps,
                         ::testing::Values(
                             // Centre at reference (1830, 990).
                             WindowTap{1920, 1080, {1830, 990}, true}, WindowTap{1280, 720, {1220, 660}, true},
                             WindowTap{1280, 720, {1830, 990}, false},
                             // A wider window: the canvas is 2560 wide, the button at (2470, 990).
                             WindowTap{2560, 1080, {2470, 990}, true}, WindowTap{2560, 1080, {1830, 990}, false}),
                         [](const auto& info) {
                           // The x of the tap is part of the name because two cases can share a
                           // window size, and gtest needs distinct names: 1280x720At1220Clicks and
                           // 1280x720At1830Misses.
                           const WindowTap& w = info.param;
                           return std::to_string(w.width) + "x" + std::to_string(w.height) + "At" +
                                  std::to_string(static_cast<int>(w.at.x)) + (w.clicks ? "Clicks" : "Misses");
                         });

// A button that writes down every callback, and extends the click the way a derived
// button of the game does: the base click (its click actions) first, then its own step.
class RecordingButton : public ui::Button {
 public:
  // The loader creates the button from JSON, so the journal is static to let the test and its
  // click listener reach it without holding the instance. It therefore outlives each test and has
  // to be cleared before the next.
  static std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
  }
  // The entry is written before the base runs, so anything the base sets off is journaled after
  // it. The exit, down and up handlers do the same.
  void OnPointerEnter(const ui::PointerEvent& e) override {
    Journal().push_back("enter");
    Button::OnPointerEnter(e);
  }
  void OnPointerExit(const ui::PointerEvent& e) override {
    Journal().push_back("exit");
    Button::OnPointerExit(e);
  }
  void OnPointerDown(const ui::PointerEvent& e) override {
    Journal().push_back("down");
    Button::OnPointerDown(e);
  }
  void OnPointerUp(const ui::PointerEvent& e) override {
    Journal().push_back("up");
    Button::OnPointerUp(e);
  }
  // The click listeners run inside the base call. Swapping the two lines would put "own click
  // step" ahead of "click action" in the Tap case.
  void OnPointerClick(const ui::PointerEvent& e) override {
    Button::OnPointerClick(e);
    Journal().push_back("own click step");
  }
};

struct CallbackCase {
  const char* label;
  Frames frames;
  std::vector<std::string> journal;
};

class Callbacks : public UiFixture, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(Callbacks, ComeInTheOrderAPointerMeetsTheButton) {
  // The type must be registered before Load, because the scene names it as a string.
  engine::RegisterComponent<RecordingButton>("RecordingButton");
  RecordingButton::Journal().clear();
  Load(CanvasScene(ButtonJson("Rec", 0, 0, 200, 100, "", "RecordingButton")));
  Get<RecordingButton>("Canvas/Rec").onClick.AddListener([] { RecordingButton::Journal().push_back("click action"); });
  for (const auto& frame : GetParam().frames) {
    for (const TouchEvent& t : frame) Touch(t.phase, t.at, t.finger);
    Step();
  }
  EXPECT_EQ(RecordingButton::Journal(), GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Callbacks,
    ::testing::Values(
        CallbackCase{"Tap",
                     {{{0, TouchPhase::Began, kOnB}}, {{0, TouchPhase::Ended, kOnB}}},
                     {"enter", "down", "up", "click action", "own click step", "exit"}},
        CallbackCase{
            "SlideOffAndLift",
            {{{0, TouchPhase::Began, kOnB}}, {{0, TouchPhase::Moved, kNowhere}}, {{0, TouchPhase::Ended, kNowhere}}},
            {"enter", "down", "exit", "up"}},
        CallbackCase{
            "SlideOnFromOutside",
            {{{0, TouchPhase::Began, kNowhere}}, {{0, TouchPhase::Moved, kOnB}}, {{0, TouchPhase::Ended, kOnB}}},
            {"enter", "exit"}}),
    test::ByLabel());

// A button hidden while a finger holds it (its screen was left) forgets the press: shown
// again, it looks and counts as not pressed.
TEST_F(UiFixture, AButtonHiddenWhileHeldComesBackUnpressed) {
  Load(CanvasScene(ButtonJson("A", 0, 0, 200, 100)));
  auto& a = Get<ui::Button>("Canvas/A");
  Touch(TouchPhase::Began, {960, 540});
  Step();
  ASSERT_TRUE(a.isPressed());
  Object("Canvas/A").SetActive(false);
  Step();
  Object("Canvas/A").SetActive(true);
  Step();
  EXPECT_FALSE(a.isPressed());
  Touch(TouchPhase::Ended, {960, 540});
  Step();
  EXPECT_FALSE(a.isPressed());
}

// The first tap calls both listeners in the order they were added; after the owner is gone only
// the free one is left. A frame runs between the destruction and the second tap, so the test does
// not settle whether the listener goes at once or during that frame. The count of 1 shows that it
// is really removed, not just skipped.
TEST_F(UiFixture, AListenerDiesWithTheObjectThatOwnsIt) {
  Load(CanvasScene(ButtonJson("B", 0, 0, 200, 100)));
  ui::Button& b = Get<ui::Button>("Canvas/B");
  engine::GameObject& owner = e.CreateObject("Owner");
  std::vector<std::string> calls;
  b.onClick.AddListener(owner, [&] { calls.push_back("owned"); });
  b.onClick.AddListener([&] { calls.push_back("free"); });
  Tap({960, 540});
  e.Destroy(owner);
  Step();
  Tap({960, 540});
  EXPECT_EQ(calls, (std::vector<std::string>{"owned", "free", "free"}));
  EXPECT_EQ(b.onClick.listenerCount(), 1u);
}

TEST_F(UiFixture, ListenersAddedOrRemovedDuringAClickCountFromTheNextOne) {
  Load(CanvasScene(ButtonJson("B", 0, 0, 200, 100)));
  ui::Button& b = Get<ui::Button>("Canvas/B");
  int late = 0, once = 0;
  std::uint64_t onceToken = 0;
  // Both changes happen while the click is being delivered. `onceToken` is captured by reference
  // because it gets its value only after this listener is added. In the first click `once` still
  // runs although it was just removed, and the new `late` listener waits. In the second, one
  // `late` listener runs and another is added, and the token removed again no longer matches
  // anything.
  b.onClick.AddListener([&] {
    b.onClick.AddListener([&] { ++late; });
    b.onClick.RemoveListener(onceToken);
  });
  onceToken = b.onClick.AddListener([&] { ++once; });
  Tap({960, 540});
  EXPECT_EQ(late, 0);
  EXPECT_EQ(once, 1);
  Tap({960, 540});
  EXPECT_EQ(late, 1);
  EXPECT_EQ(once, 1);
}

struct ToggleCase {
  const char* label;
  bool startsOn;
  enum class Action { Click, Set, SetSilently } action;
  bool value;  // for Set and SetSilently
  bool endsOn;
  std::vector<bool> told;
};

class Toggles : public UiFixture, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(Toggles, ChangeTheirValueWithOrWithoutTellingTheListeners) {
  const ToggleCase& c = GetParam();
  // "graphic" refers to the check mark by its path in the scene. The check mark is no raycast
  // target, so the tap in the middle goes to the Switch image beneath it.
  Load(CanvasScene(R"({ "name": "Switch", "components": [ { "type": "RectTransform", "sizeDelta": [80, 80] },
      { "type": "Image" }, { "type": "Toggle", "isOn": )" +
                   std::string(c.startsOn ? "true" : "false") +
                   R"(, "graphic": "@Canvas/Switch/Check" } ], "children": [ { "name": "Check", "components": [
      { "type": "RectTransform", "sizeDelta": [60, 60] }, { "type": "Image", "raycastTarget": false } ] } ] })"));
  ui::Toggle& toggle = Get<ui::Toggle>("Canvas/Switch");
  ui::Image& check = Get<ui::Image>("Canvas/Switch/Check");
  // The check mark has to match the starting value before anything is done to the toggle, or the
  // later checks could pass by accident.
  ASSERT_EQ(check.enabled(), c.startsOn);
  std::vector<bool> told;
  toggle.onValueChanged.AddListener([&](bool on) { told.push_back(on); });
  switch (c.action) {
    case ToggleCase::Action::Click:
      Tap({960, 540});
      break;
    case ToggleCase::Action::Set:
      toggle.SetIsOn(c.value);
      break;
    case ToggleCase::Action::SetSilently:
      toggle.SetIsOnWithoutNotify(c.value);
      break;
  }
  EXPECT_EQ(toggle.isOn(), c.endsOn);
  EXPECT_EQ(check.enabled(), c.endsOn);
  EXPECT_EQ(told, c.told);
}

using A = ToggleCase::Action;
INSTANTIATE_TEST_SUITE_P(Cases, Toggles,
                         ::testing::Values(ToggleCase{"ClickTurnsOn", false, A::Click, false, true, {true}},
                                           ToggleCase{"ClickTurnsOff", true, A::Click, false, false, {false}},
                                           ToggleCase{"SetChanges", false, A::Set, true, true, {true}},
                                           ToggleCase{"SetToTheSameValue", true, A::Set, true, true, {}},
                                           ToggleCase{"SetSilentlyOn", false, A::SetSilently, true, true, {}},
                                           ToggleCase{"SetSilentlyOff", true, A::SetSilently, false, false, {}}),
                         test::ByLabel());

}  // namespace
}  // namespace uitest
