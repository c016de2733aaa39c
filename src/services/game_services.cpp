#include "services/game_services.h"

#include <algorithm>
#include <string>

#include "common/stages.h"
#include "platform/gameservices.h"
#include "platform/ui.h"
#include "services/GPGSIds.h"

namespace game_services {

std::array<std::string_view, 10> AchievementTable() {
  return {GPGSIds::achievement_10_star, GPGSIds::achievement_20_star, GPGSIds::achievement_30_star,
          GPGSIds::achievement_40_star, GPGSIds::achievement_50_star, GPGSIds::achievement_60_star,
          GPGSIds::achievement_70_star, GPGSIds::achievement_80_star, GPGSIds::achievement_90_star,
          GPGSIds::achievement_100_star};
}

void SignInAtStart() {
  engine::GamesPlatform::Initialize();
  engine::GamesPlatform::SetDebugLogging(false);
  engine::GamesPlatform::Activate();
  engine::GamesPlatform::Authenticate(
      [](bool signedIn) { engine::Log(std::string("google Login ") + engine::BoolText(signedIn)); });
}

void ReportClearedStages(int clearStage) {
  const std::array<std::string_view, 10> ids = AchievementTable();
  engine::Log(std::to_string(clearStage));
  // The controller keeps clearStage within 1..100; the bound keeps a stray value from
  // reading past the table all the same.
  for (int k = 10; k <= clearStage && k <= stages::kLastStage; k += 10) {
    const int index = (k - 10) / 10;
    const std::string_view id = ids[static_cast<std::size_t>(index)];
    engine::Log("achievement_perfect_play_" + std::to_string(index) + " " + std::string(id));
    engine::GamesPlatform::ReportProgress(id, 100.0, [](bool reported) {
      engine::Log(reported ? "Successfully reported achievement progress" : "Failed to report achievement");
    });
  }
  // The achievements not reached yet show how far along they are: 9 cleared stages are 90 %
  // of "10 Star" and 45 % of "20 Star".
  const int cleared = std::clamp(clearStage, 0, stages::kLastStage);
  for (int k = (cleared / 10 + 1) * 10; k <= stages::kLastStage && cleared > 0; k += 10) {
    const std::string_view id = ids[static_cast<std::size_t>((k - 10) / 10)];
    // A refused share is not logged: the reached ones above already say so.
    engine::GamesPlatform::ReportProgress(id, 100.0 * cleared / k, {});
  }
}

bool SignedIn() { return engine::GamesPlatform::IsSignedIn(); }

void LoginSwitch(engine::Object& screen, bool& b_logining, engine::Ref<ui::Toggle> toggle_Login) {
  // While a sign-in is pending the switch only clicks, even once the platform says signed
  // in: the answer sets the switch, and a switch turned back meanwhile would otherwise take
  // that change for the player's and sign straight out again.
  if (b_logining) return;
  if (engine::GamesPlatform::IsSignedIn()) {
    engine::GamesPlatform::SignOut();
    return;
  }
  b_logining = true;
  engine::Ref<engine::Object> owner(screen);
  bool* flag = &b_logining;
  engine::GamesPlatform::Authenticate([owner, flag, toggle_Login](bool signedIn) {
    // The toggle's listeners run here, so a failed sign-in's "on" reaches the switch's
    // action again while the flag still says pending.
    if (owner && toggle_Login) toggle_Login->SetIsOn(!signedIn);
    engine::Log(std::string("Login ") + engine::BoolText(signedIn));
    if (owner) *flag = false;
  });
}

void ShowAchievements() { engine::GamesPlatform::ShowAchievements(); }

}  // namespace game_services
