#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/offscreen.h"
#include "support/table_rows.h"

namespace {

using engine::TouchPhase;
using test::OffscreenScene;

constexpr int kWidth = 400, kHeight = 200;

struct FingerEvent {
  Uint32 type;  // SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP, or SDL_WINDOWEVENT for a focus loss
  // SDL's own id, which can be any number; the engine's ids in Expected are small ones counted
  // from 0.
  SDL_FingerID finger;
  float x, y;  // as SDL gives them: 0..1 from the top-left
};

struct Expected {
  int fingerId;
  TouchPhase phase;
  float x, y;  // pixels from the bottom-left
};

struct InputCase {
  const char* label;
  // Each inner list is pushed as a whole before one engine frame. An empty list is a frame without
  // events, which is how a finger is held still.
  std::vector<std::vector<FingerEvent>> frames;
  std::vector<Expected> touches;  // after the last frame, in the order the engine lists them
};

// SDL_Event is a union, so only the member that belongs to the type is filled in; for a focus loss
// the finger and position are ignored. SDL copies the event into its queue, so a local one is
// enough.
void Push(const FingerEvent& f) {
  SDL_Event e{};
  e.type = f.type;
  if (f.type == SDL_WINDOWEVENT) {
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  } else {
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = f.finger;
    e.tfinger.x = f.x;
    e.tfinger.y = f.y;
    e.tfinger.pressure = 1;
  }
  SDL_PushEvent(&e);
}

class SdlFingers : public testing::TestWithParam<InputCase> {};

TEST_P(SdlFingers, BecomeEngineTouchesWithTheirPhases) {
  OffscreenScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.ok());
  scene.engine().Frame(1.0f / 60);  // the window's own start-up events are gone after this
  for (const auto& frame : GetParam().frames) {
    for (const FingerEvent& f : frame) Push(f);
    scene.engine().Frame(1.0f / 60);
  }
  // Read after the last frame only, so phases of earlier frames are not checked. Comparing by
  // index also fixes the order of the list.
  const auto& touches = scene.engine().input().touches();
  ASSERT_EQ(touches.size(), GetParam().touches.size());
  for (std::size_t i = 0; i < touches.size(); ++i) {
    const Expected& want = GetParam().touches[i];
    EXPECT_EQ(touches[i].fingerId, want.fingerId) << "touch " << i;
    EXPECT_EQ(touches[i].phase, want.phase) << "touch " << i << ": " << engine::TouchPhaseName(touches[i].phase);
    EXPECT_FLOAT_EQ(touches[i].position.x, want.x) << "touch " << i;
    EXPECT_FLOAT_EQ(touches[i].position.y, want.y) << "touch " << i;
  }
}

// kFocusLost is only the general window event type; it means a focus loss because Push() fills in
// that subtype.
constexpr Uint32 kDown = SDL_FINGERDOWN, kMove = SDL_FINGERMOTION, kUp = SDL_FINGERUP, kFocusLost = SDL_WINDOWEVENT;

INSTANTIATE_TEST_SUITE_P(
    Sequences, SdlFingers,
    testing::Values(
        InputCase{
            "down_measures_from_the_bottom_left", {{{kDown, 7, 0.25f, 0.75f}}}, {{0, TouchPhase::Began, 100, 50}}},
        InputCase{"move", {{{kDown, 7, 0.25f, 0.75f}}, {{kMove, 7, 0.5f, 0.5f}}}, {{0, TouchPhase::Moved, 200, 100}}},
        InputCase{"down_and_move_in_one_frame_still_began",
                  {{{kDown, 7, 0.25f, 0.75f}, {kMove, 7, 0.5f, 0.5f}}},
                  {{0, TouchPhase::Began, 200, 100}}},
        InputCase{"held_still", {{{kDown, 7, 0.25f, 0.75f}}, {}}, {{0, TouchPhase::Stationary, 100, 50}}},
        InputCase{"lift", {{{kDown, 7, 0.25f, 0.75f}}, {{kUp, 7, 0.75f, 0.25f}}}, {{0, TouchPhase::Ended, 300, 150}}},
        InputCase{"two_fingers",
                  {{{kDown, 7, 0.1f, 0.1f}, {kDown, 9, 0.9f, 0.9f}}},
                  {{0, TouchPhase::Began, 40, 180}, {1, TouchPhase::Began, 360, 20}}},
        InputCase{"a_new_finger_takes_the_lowest_free_id",
                  {{{kDown, 7, 0.1f, 0.1f}, {kDown, 9, 0.9f, 0.9f}}, {{kUp, 7, 0.1f, 0.1f}}, {{kDown, 11, 0.5f, 0.5f}}},
                  {{1, TouchPhase::Stationary, 360, 20}, {0, TouchPhase::Began, 200, 100}}},
        InputCase{"motion_of_a_finger_never_seen_down", {{{kMove, 7, 0.5f, 0.5f}}}, {}},
        InputCase{"focus_loss_cancels_held_fingers",
                  {{{kDown, 7, 0.25f, 0.75f}}, {{kFocusLost, 0, 0, 0}}},
                  {{0, TouchPhase::Canceled, 100, 50}}}),
    test::ByLabel());

// With these hints SDL turns mouse input into touch events but makes no mouse events from touches.
// Otherwise one finger would be reported twice, as itself and as a mouse.
TEST(SdlInput, MouseActsAsFingerZeroAndTouchesNeverAsMouse) {
  OffscreenScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.ok());
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "1");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
}

struct KeyCase {
  const char* label;
  SDL_Keycode key;
  // Set by SDL on the further key-down events of a key that is held; these must not count as new
  // presses.
  bool repeat;
  bool back;
};

class SdlKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, EscapeAndTheAndroidBackKeyAreTheBackKey) {
  OffscreenScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.ok());
  scene.engine().Frame(1.0f / 60);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = GetParam().key;
  e.key.repeat = GetParam().repeat;
  SDL_PushEvent(&e);
  scene.engine().Frame(1.0f / 60);
  EXPECT_EQ(scene.engine().input().backKeyDown(), GetParam().back);
  // A frame without new events: the back key is reported for a single frame, though no key-up was
  // ever sent.
  scene.engine().Frame(1.0f / 60);
  EXPECT_FALSE(scene.engine().input().backKeyDown());
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlKeys,
                         testing::Values(KeyCase{"escape", SDLK_ESCAPE, false, true},
                                         KeyCase{"android_back", SDLK_AC_BACK, false, true},
                                         KeyCase{"held_escape_repeating", SDLK_ESCAPE, true, false},
                                         KeyCase{"other_key", SDLK_SPACE, false, false}),
                         test::ByLabel());

struct BackgroundCase {
  const char* label;
  std::vector<Uint8> events;  // SDL_WINDOWEVENT_..., one frame each
  bool inBackground;          // after the last
  // Holds changes only, so an event that leaves the state as it was adds nothing.
  std::vector<bool> heard;    // what the input's listener heard, in order
};

class SdlBackground : public testing::TestWithParam<BackgroundCase> {};

// The window is in the background while it has no focus or is minimised or hidden, and in
// front again only when neither holds; the listener (the sound, in the game) hears each
// change once.
TEST_P(SdlBackground, FollowsTheWindowsFocusAndMinimising) {
  engine::sdl::WindowOptions o;
  o.offscreen = true;
  o.width = kWidth;
  o.height = kHeight;
  auto window = engine::sdl::Window::Open(o);
  ASSERT_NE(window, nullptr);
  engine::Engine e;
  std::vector<bool> heard;
  e.AddSystem(std::make_shared<engine::sdl::SdlInput>(window, [&](bool background) { heard.push_back(background); }));
  e.Frame(1.0f / 60);
  EXPECT_FALSE(window->inBackground());
  heard.clear();  // whatever the window said of itself on opening
  for (Uint8 kind : GetParam().events) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = kind;
    SDL_PushEvent(&ev);
    e.Frame(1.0f / 60);
  }
  EXPECT_EQ(window->inBackground(), GetParam().inBackground);
  EXPECT_EQ(e.input().inBackground(), GetParam().inBackground) << "what the game reads";
  EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Events, SdlBackground,
    testing::Values(
        BackgroundCase{"focus_lost", {SDL_WINDOWEVENT_FOCUS_LOST}, true, {true}},
        BackgroundCase{"focus_back", {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, false, {true, false}},
        BackgroundCase{"minimised", {SDL_WINDOWEVENT_MINIMIZED}, true, {true}},
        BackgroundCase{"restored", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, false, {true, false}},
        BackgroundCase{"hidden_then_shown", {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, false, {true, false}},
        BackgroundCase{"minimised_and_unfocused_needs_both_back",
                       {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED},
                       true,
                       {true}},
        BackgroundCase{"resizing_is_not_leaving", {SDL_WINDOWEVENT_SIZE_CHANGED}, false, {}}),
    test::ByLabel());

struct FullscreenKey {
  const char* label;
  SDL_Keycode key;
  Uint16 mod;
  // Whether the first press goes fullscreen; the second press must in any case end in a window.
  bool toggles;
};

class SdlFullscreenKeys : public testing::TestWithParam<FullscreenKey> {};

TEST_P(SdlFullscreenKeys, F11AndAltEnterSwitchFullscreenAndBack) {
  OffscreenScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.ok());
  engine::sdl::Window& window = *scene.desktop().window;
  scene.engine().Frame(1.0f / 60);
  ASSERT_FALSE(window.fullscreen());
  // The same key is pressed twice, with one frame for each press. A switching key goes to
  // fullscreen and back, so true then false is expected; plain Enter must stay at false both
  // times.
  for (bool expected : {GetParam().toggles, false}) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = GetParam().key;
    // The modifier travels in the event itself, so no separate Alt press is needed.
    e.key.keysym.mod = GetParam().mod;
    SDL_PushEvent(&e);
    scene.engine().Frame(1.0f / 60);
    EXPECT_EQ(window.fullscreen(), expected);
    EXPECT_FALSE(scene.engine().input().backKeyDown());
  }
  int w = 0, h = 0;
  // Checked after the round trip, so a fullscreen switch that overwrote the remembered window size
  // would show here.
  window.windowedSize(w, h);
  EXPECT_EQ(w, kWidth);  // back at the size it had
  EXPECT_EQ(h, kHeight);
}

INSTANTIATE_TEST_SUITE_P(Keys, SdlFullscreenKeys,
                         testing::Values(FullscreenKey{"f11", SDLK_F11, KMOD_NONE, true},
                                         FullscreenKey{"alt_enter", SDLK_RETURN, KMOD_LALT, true},
                                         FullscreenKey{"alt_keypad_enter", SDLK_KP_ENTER, KMOD_RALT, true},
                                         FullscreenKey{"enter_alone", SDLK_RETURN, KMOD_NONE, false}),
                         test::ByLabel());

TEST(SdlInput, ReportsTheWindowSizeAndItsCloseButton) {
  OffscreenScene scene(kWidth, kHeight);
  ASSERT_TRUE(scene.ok());
  scene.engine().Frame(1.0f / 60);
  EXPECT_EQ(scene.engine().input().screenWidth(), kWidth);
  EXPECT_EQ(scene.engine().input().screenHeight(), kHeight);
  // Checked before the event as well, so that the request seen below can only come from SDL_QUIT.
  EXPECT_FALSE(scene.engine().quitRequested());
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  scene.engine().Frame(1.0f / 60);
  EXPECT_TRUE(scene.engine().quitRequested());
}

// A window fed by a replay takes none of SDL's input, but its close button (or a
// termination signal, which SDL turns into the same event) still ends the game.
TEST(SdlInput, AWindowWithoutInputStillEndsOnItsCloseButton) {
  // Built without OffscreenScene in order to switch the input off through the options.
  engine::Engine e;
  engine::sdl::DesktopOptions options;
  options.window.offscreen = true;
  options.window.width = kWidth;
  options.window.height = kHeight;
  options.audio = false;
  options.input = false;
  engine::sdl::Desktop desktop = engine::sdl::AddDesktopSystems(e, options);
  ASSERT_TRUE(desktop);
  e.Frame(1.0f / 60);
  // The same finger gives a Began touch in the "down_measures_from_the_bottom_left" case; here the
  // frame must leave the touch list empty.
  Push({kDown, 7, 0.25f, 0.75f});
  e.Frame(1.0f / 60);
  EXPECT_TRUE(e.input().touches().empty());
  EXPECT_FALSE(e.quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  e.Frame(1.0f / 60);
  EXPECT_TRUE(e.quitRequested());
}

}  // namespace
