// The game-services platform as the game uses it: the sign-in when the controller is
// created, the achievements the controller reports after a stage clear, and the options
// screen's sign-in switch and achievements button.
//
// Main thread only. The platform answers sign-ins and reports in a later frame; the
// answers only log and, for the switch, set the switch and its in-progress flag.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine.h"

namespace ui {
class Toggle;
}

namespace game_services {

// The ten achievement identifiers, index k for (k + 1) * 10 cleared stages.
std::array<std::string_view, 10> AchievementTable();

// Sets the platform up, activates it and signs the player in ("google Login True" or
// "google Login False" in the log once the platform answers).
void SignInAtStart();

// Reports 100 % for every achievement that `clearStage` cleared stages have reached, each
// time again (the platform keeps an unlocked achievement unlocked), and the share reached
// of each one above.
void ReportClearedStages(int clearStage);

// Whether the player is signed in now; the options screen shows its sign-in switch on
// exactly when this is false.
bool SignedIn();

// The sign-in switch of the options screen, the change action of `toggle_Login` after the
// screen has played its click (the new value of the toggle is not used). Does nothing while
// a sign-in started from the switch is pending; otherwise signs a signed-in player out or
// starts one sign-in. `b_logining`, the screen's in-progress flag, must be a field of `screen`: it is
// set while the sign-in is pending and cleared by its answer, which also turns
// `toggle_Login` to the inverse of the result through the toggle's listeners, so that a
// failed sign-in runs the change action once more, which then stops at the pending flag.
// An answer that arrives after `screen` is gone only logs.
void LoginSwitch(engine::Object& screen, bool& b_logining, engine::Ref<ui::Toggle> toggle_Login);

// The same for a screen that holds `b_logining` and `toggle_Login` itself.
template <class Screen>
void LoginSwitch(Screen& screen, bool /*on*/) {
  LoginSwitch(screen, screen.b_logining, screen.toggle_Login);
}

// The achievements button of the options screen (after its click): opens the platform's
// achievements screen.
void ShowAchievements();

}  // namespace game_services
