// The title, options and exit screens through their buttons, switches and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shell/main_scene.h"

namespace {

using test::MainScene;

class Menus : public ::testing::Test, protected MainScene {
 protected:
  // Waits out a running slide.
  void Settle() { game.StepSeconds(0.6f); }
  // Returns one of the options panel's switches by its object name. The joined path is a temporary
  // that lives until the whole expression ends, long enough for the lookup.
  ui::Toggle& Switch(const char* name) {
    return *Screen((std::string("Canvas/Option/Panel/") + name).c_str()).GetComponent<ui::Toggle>();
  }
};

TEST_F(Menus, TheSwitchesShowTheStoredValuesAndAreSavedWhenTheScreenIsLeft) {
  // Stored before Boot, which is when the switches are read; set later it would not silence the
  // start.
  game.store().SetString("b_Sound_BGM", "False");
  Boot();
  EXPECT_TRUE(Sounding().empty());
  Tap("Canvas/Intro/Btn_Option");
  Settle();
  EXPECT_EQ(main->mSTATE(), UIMain::_OPTION);
  EXPECT_TRUE(Switch("toggle_SoundBG").isOn()) << "on means the music is off";
  EXPECT_FALSE(Switch("toggle_SoundEffect").isOn());
  // The click of the options button may or may not have ended by now, so both are accepted; the
  // music must not be among the sounds.
  EXPECT_TRUE(Sounding().empty() || Sounding() == std::vector<std::string>{"_ui_click_basic"});

  game.StepSeconds(1);                        // let the clicks end
  Tap("Canvas/Option/Panel/toggle_SoundBG");  // music back on
  EXPECT_TRUE(main->b_Sound_BGM);
  auto playing = Sounding();
  // Exactly one voice: switching the music on must not start it twice.
  EXPECT_EQ(std::count(playing.begin(), playing.end(), "_Main"), 1);
  // The previous tap's click has to end first, or it would be counted together with the next one.
  game.StepSeconds(1);
  Tap("Canvas/Option/Panel/toggle_SoundEffect");  // effects off: the click still sounds
  EXPECT_FALSE(main->b_Sound_EFF);
  auto now = Sounding();
  EXPECT_EQ(std::count(now.begin(), now.end(), "_ui_click_basic"), 1);
  // Checked on the effects key because this test stored the music key itself, so only this one can
  // still be missing.
  EXPECT_EQ(game.store().GetString("b_Sound_EFF", "unset"), "unset") << "nothing is stored before leaving";

  game.BackKey();
  game.Step();
  // Both values are in the store one frame after the key, before the slide back to the title has
  // ended.
  EXPECT_EQ(game.store().GetString("b_Sound_EFF"), "False");
  EXPECT_EQ(game.store().GetString("b_Sound_BGM"), "True");
  Settle();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
}

// Each switch reads as its setting, not as the toggle under it (on there means the sound is
// off): the word, the knob's side and the colour all change with a tap.
TEST_F(Menus, EachSwitchSaysWhetherItsSettingIsOnOrOff) {
  game.store().SetString("b_Sound_BGM", "False");
  Boot();
  Tap("Canvas/Intro/Btn_Option");
  Settle();
  struct Look {
    std::string word;
    bool knobRight;
    engine::Color pill;
  };
  auto look = [this](const std::string& name) {
    const std::string path = "Canvas/Option/Panel/" + name;
    return Look{Screen((path + "/Word").c_str()).GetComponent<ui::Text>()->text(), At((path + "/Knob").c_str()).x > 0,
                Screen(path.c_str()).GetComponent<ui::Image>()->color()};
  };
  struct Case {
    const char* name;
    bool on;  // the setting as the game starts: effects on, music off, signed out
  };
  for (Case c : {Case{"toggle_SoundEffect", true}, Case{"toggle_SoundBG", false}, Case{"toggle_Login", false}}) {
    SCOPED_TRACE(c.name);
    const Look before = look(c.name);
    EXPECT_EQ(before.word, c.on ? "ON" : "OFF");
    EXPECT_EQ(before.knobRight, c.on);
    Tap(("Canvas/Option/Panel/" + std::string(c.name)).c_str());
    game.Step();
    const Look after = look(c.name);
    EXPECT_EQ(after.word, c.on ? "OFF" : "ON");
    EXPECT_EQ(after.knobRight, !c.on);
    EXPECT_NE(after.pill.g, before.pill.g) << "on and off differ in colour too";
  }
  EXPECT_FALSE(main->b_Sound_EFF);
  EXPECT_TRUE(main->b_Sound_BGM);
}

// The title, shown again, turns the stage select screen to the page of the stage it offers.
TEST_F(Menus, TheTitleTurnsStageSelectToThePageOfItsStage) {
  struct Case {
    int stage, page;
  };
  Boot();
  for (Case c : {Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{20, 1}, Case{91, 9}, Case{100, 9}}) {
    main->nowStage = c.stage;
    Screen("Canvas/Intro").SetActive(false);
    Screen("Canvas/Intro").SetActive(true);
    for (int bg = 0; bg < 10; ++bg) {
      const std::string path = "Canvas/SelectStage/Backgrounds/BG" + std::to_string(bg);
      EXPECT_FLOAT_EQ(Screen(path.c_str()).GetComponent<ui::Graphic>()->color().a, bg == c.page ? 1 : 0)
          << "stage " << c.stage << ", background " << bg;
    }
  }
}

TEST_F(Menus, ANewRunReadsTheSavedSwitchesBack) {
  game.store().SetString("b_Sound_EFF", "False");
  game.store().SetString("b_Sound_BGM", "True");
  Boot();
  EXPECT_FALSE(main->b_Sound_EFF);
  EXPECT_TRUE(main->b_Sound_BGM);
  Tap("Canvas/Intro/Btn_Option");
  Settle();
  // The switches show the opposite of what is stored: "False" for the effects appears as on,
  // "True" for the music as off.
  EXPECT_TRUE(Switch("toggle_SoundEffect").isOn());
  EXPECT_FALSE(Switch("toggle_SoundBG").isOn());
}

TEST_F(Menus, TheAdSettingsMarkersShowOnlyUntilTheButtonIsPressed) {
  struct Case {
    int stored;
    bool shown;
  };
  // Only a stored 1 shows the markers. The press writes 2 whatever was there before, and 2 keeps
  // them hidden on the next start.
  for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
    MainScene s;
    s.game.store().SetInt("viewVexa", c.stored);
    s.Boot();
    EXPECT_EQ(s.Screen("Canvas/Option/Panel/g_AD_Alarm01").activeSelf(), c.shown) << c.stored;
    EXPECT_EQ(s.Screen("Canvas/Option/Panel/g_AD_Alarm02").activeSelf(), c.shown) << c.stored;
    s.Tap("Canvas/Intro/Btn_Option");
    // The panel must have come to rest, since Tap aims at the button's position at that moment.
    // Settle would step the fixture's own game, not this row's.
    s.game.StepSeconds(0.6f);
    s.Tap("Canvas/Option/Panel/Btn_ADSetting");
    EXPECT_EQ(s.game.store().GetInt("viewVexa"), 2);
    EXPECT_FALSE(s.Screen("Canvas/Option/Panel/g_AD_Alarm01").activeSelf());
  }
}

TEST_F(Menus, TheBackKeyOnEachScreen) {
  Boot();
  // Title: opens the exit confirmation; the state stays the title.
  game.BackKey();
  game.Step();
  EXPECT_TRUE(Active("Canvas/End"));
  Settle();
  // The exit confirmation lies over the title without a state of its own, so its presence shows
  // only in the active objects.
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  // Exit confirmation: closes it; the title ignores the key meanwhile.
  game.BackKey();
  game.Step();
  Settle();
  EXPECT_FALSE(Active("Canvas/End"));
  EXPECT_TRUE(Active("Canvas/Intro"));
  // Options: back to the title.
  Tap("Canvas/Intro/Btn_Option");
  Settle();
  game.BackKey();
  game.Step();
  Settle();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_FALSE(Active("Canvas/Option"));
}

TEST_F(Menus, QuitFromTheExitConfirmation) {
  Boot();
  game.BackKey();
  game.Step();
  Settle();
  Tap("Canvas/End/Panel/Btn_Exit");
  // Quitting is recorded as a request, so the game can still be inspected after the tap.
  EXPECT_TRUE(game.engine().quitRequested());
  EXPECT_FALSE(Active("Canvas/End"));
}

TEST_F(Menus, TheTitleShowsTheCurrentStageAndStartsIt) {
  game.store().SetInt("clearStage", 14);
  // An empty scene stands in for stage 14, which is enough to see that the right one is loaded.
  AddPlaceholderStage(14);
  Boot();
  EXPECT_EQ(Screen("Canvas/Intro/Text_StageNum").GetComponent<ui::Text>()->text(), "Stage 14");
  Tap("Canvas/Intro/BtnStart");
  EXPECT_EQ(main->mSTATE(), UIMain::_PLAY);
  // The start button has a sound of its own instead of the ordinary click.
  EXPECT_EQ(Sounding().back(), "_ui_click_gamePlay");
  game.Step();
  EXPECT_NE(game.engine().GetScene("1-14"), nullptr);
}

TEST_F(Menus, TheBackKeyActsOnTheTopmostScreenOnly) {
  Boot();
  // The achievements list opens only for a signed-in player, so the platform gets time to answer
  // before the button is tapped.
  game.StepSeconds(2);  // signed in at the start
  Tap("Canvas/Intro/Btn_Option");
  Settle();
  Tap("Canvas/Option/Panel/Btn_Achievement");
  game.Step();
  ASSERT_NE(game.engine().Find("AchievementsScreen"), nullptr) << "the platform's list is up";
  game.BackKey();
  game.Step(2);
  EXPECT_EQ(game.engine().Find("AchievementsScreen"), nullptr) << "the back key closes the list";
  // Had the options taken the same key press, the state would already be the title's.
  EXPECT_EQ(main->mSTATE(), UIMain::_OPTION) << "and not the options behind it";
  EXPECT_TRUE(Active("Canvas/Option"));
  game.BackKey();
  game.Step();
  Settle();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO) << "the next press is the options screen's";
}

TEST_F(Menus, TheLayoutKeepsMarkersOnAdSettingsAndThePageDotsAboveTheBanner) {
  Boot();
  auto centre = [this](const char* path) { return Screen(path).transform().position(); };
  const engine::Vector3 adSettings = centre("Canvas/Option/Panel/Btn_ADSetting");
  const engine::Vector3 achievements = centre("Canvas/Option/Panel/Btn_Achievement");
  for (const char* marker : {"Canvas/Option/Panel/g_AD_Alarm01", "Canvas/Option/Panel/g_AD_Alarm02"}) {
    // Only the horizontal distance is compared. A marker exactly 200 from the ad settings button
    // still passes because of the extra 1, but the same distance from the achievements button
    // would fail.
    const float x = centre(marker).x;
    EXPECT_LT(std::abs(x - adSettings.x), 200 + 1) << marker << " flags AD SETTINGS";
    EXPECT_GT(std::abs(x - achievements.x), 200) << marker << " is not on ACHIEVEMENTS";
  }
  constexpr float kBannerHeight = 120;  // the banner strip along the bottom edge
  // The 20 keeps a margin below the centre of the dots: a centre at 141 gives 121 and passes, one
  // at 140 gives 120 and fails.
  EXPECT_GT(centre("Canvas/SelectStage/Paging").y - 20, kBannerHeight) << "the page dots stay above the banner";
}

// Leaving the options screen or closing the exit confirmation plays one click; a second back
// key while the options screen still sinks finds the state already changed and does nothing.
TEST_F(Menus, LeavingOptionsOrTheExitConfirmationClicksOnceEvenWithASecondBackKeyInTheSlide) {
  struct Case {
    const char* name;
    const char* open;   // the title's button that opens the screen; null: the back key
    const char* leave;  // the button that leaves it; null: the back key twice
  };
  for (Case c : {Case{"options, back key", "Canvas/Intro/Btn_Option", nullptr},
                 Case{"options, close", "Canvas/Intro/Btn_Option", "Canvas/Option/Panel/Btn_Close"},
                 Case{"exit confirmation, close", nullptr, "Canvas/End/Panel/Btn_Close"}}) {
    SCOPED_TRACE(c.name);
    MainScene s;
    s.Boot();
    // The exit confirmation has no button on the title, so the row without one opens it with the
    // back key.
    if (c.open) {
      s.Tap(c.open);
    } else {
      s.game.BackKey();
      s.game.Step();
    }
    // Counts the clicks sounding at this moment, not those played so far, so it has to be asked
    // before a click dies away.
    auto clicks = [&] {
      auto now = s.Sounding();
      return std::count(now.begin(), now.end(), "_ui_click_basic");
    };
    s.game.StepSeconds(1);  // the slide and any click end
    // Starting from silence makes the later count belong to the leaving alone.
    ASSERT_EQ(clicks(), 0);
    if (c.leave) {
      s.Tap(c.leave);
    } else {
      s.game.BackKey();
      s.game.Step();
      // Comes one frame after the first key, while the screen is still sliding away. A second
      // click started here would overlap the first and raise the count to 2.
      s.game.BackKey();
      s.game.Step();
    }
    EXPECT_EQ(clicks(), 1);
    // The objects are checked after the slide, because the options screen stays active while it
    // sinks.
    s.game.StepSeconds(0.6f);
    EXPECT_EQ(s.main->mSTATE(), UIMain::_INTRO);
    EXPECT_FALSE(s.Active("Canvas/Option"));
    EXPECT_TRUE(s.Active("Canvas/Intro"));
  }
}

}  // namespace
