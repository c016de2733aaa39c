#include "monkey/explorer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/headless_game.h"
#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "platform/camera.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_placement_sim.h"
#include "platform/sim/videonet_sim.h"
#include "platform/ui.h"
#include "shell/EndUI.h"
#include "shell/PlayUI.h"
#include "shell/UIMain.h"

namespace monkey {
namespace {

using Kind = Action::Kind;

constexpr const char* kScreens[] = {"Canvas/Intro", "Canvas/SelectStage", "Canvas/Option", "Canvas/Play"};
constexpr const char* kPages = "Canvas/SelectStage/Scroll";
// Log lines that only a fault writes.
constexpr const char* kFaultLines[] = {"sightLineArr has", "no loaded scene", "; dropped", "ended by an exception",
                                       " threw"};
// Back-key presses the final check allows to reach the exit confirmation, and the frames
// after each. The longest way out takes 15 s: the last stage's clear message (2 s), the
// all-clear (2 s), the return to the title with its full-screen ad (5 s, the back key
// taken by the ad), and the slides.
constexpr int kEscapePresses = 20;
constexpr int kFramesPerPress = 45;
// Frames the game runs after a replay's last event, before the final check.
constexpr int kSettleFrames = 60;

const char* ScreenOf(int state) {
  switch (state) {
    case UIMain::_INTRO:
      return kScreens[0];
    case UIMain::_SELECTSTAGE:
      return kScreens[1];
    case UIMain::_OPTION:
      return kScreens[2];
    case UIMain::_PLAY:
      return kScreens[3];
  }
  return "";
}

std::string PathOf(const engine::GameObject& go) {
  std::string path = go.name();
  for (engine::Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Wait:
      return "wait";
    case Kind::Tap:
      return "tap";
    case Kind::QuickTap:
      return "quick-tap";
    case Kind::Hold:
      return "hold";
    case Kind::TwoTaps:
      return "two-taps";
    case Kind::DragBall:
      return "drag-ball";
    case Kind::DragPages:
      return "drag-pages";
    case Kind::Back:
      return "back";
    case Kind::Resize:
      return "resize";
    case Kind::Solution:
      return "solution";
  }
  return "?";
}

// One game and the checks made after each of its frames.
class Runner {
 public:
  Runner(const std::string& ads, int clearStage) {
    engine::Engine& e = game_.engine();
    if (ads != "none") {
      if (auto profile = engine::sim::AdProfile::Named(ads)) {
        profile->ownThread = false;  // answers in frame order, so a run is the same every time
        engine::sim::TapjoyPlacementSim::Install(e, *profile);
        engine::sim::AdMobSim::Install(e, *profile);
        engine::sim::VideoNetSim::Install(e, *profile);
      }
    }
    game_.store().SetInt("clearStage", clearStage);
    game_.SetScreen(1920, 1080);
    Record(ScreenEvent(1920, 1080));
    game_.LoadScene("main");
    if (UIMain* main = UIMain::Instance()) lastClearStage_ = main->clearStage();
    Check();
  }

  const std::optional<Break>& broken() const { return broken_; }
  // The player left the game (the exit confirmation's exit button): the sequence ends.
  bool over() const { return broken_ || game_.engine().quitRequested(); }
  Outcome Finish() { return {broken_, game_.engine().frameCount(), std::move(input_)}; }
  void SetAction(std::size_t index) { action_ = index; }

  // --- input, recorded as a replay of it -------------------------------------------
  void Touch(int finger, engine::TouchPhase phase, engine::Vector2 at) {
    game_.Touch(finger, phase, at);
    engine::InputEvent e;
    e.touch = {finger, at, phase};
    Record(e);
  }
  void Back() {
    game_.BackKey();
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::BackKey;
    Record(e);
  }
  void Screen(int w, int h) {
    game_.SetScreen(w, h);
    Record(ScreenEvent(w, h));
  }
  void Feed(const engine::InputEvent& e) {
    switch (e.kind) {
      case engine::InputEvent::Kind::Touch:
        return Touch(e.touch.fingerId, e.touch.phase, e.touch.position);
      case engine::InputEvent::Kind::BackKey:
        return Back();
      case engine::InputEvent::Kind::Screen:
        return Screen(e.width, e.height);
    }
  }
  // Runs frames, checking after each; stops at a break.
  void Step(int frames = 1) {
    for (int i = 0; i < frames && !over(); ++i) {
      game_.Step();
      Check();
    }
  }
  std::uint64_t NextFrame() const { return game_.engine().frameCount() + 1; }

  // --- what the screen offers ------------------------------------------------------
  std::vector<std::string> VisibleButtons() const {
    std::vector<std::string> out;
    for (ui::Selectable* s : game_.engine().FindObjectsOfType<ui::Selectable>())
      if (s->gameObject().activeInHierarchy()) out.push_back(PathOf(s->gameObject()));
    return out;
  }
  std::optional<engine::Vector2> PositionOf(const std::string& path) const {
    engine::GameObject* go = game_.engine().Find(path);
    if (!go)
      if (engine::Scene* scene = game_.engine().GetScene("main")) go = scene->Find(path);
    if (!go) return std::nullopt;
    return go->transform().position().XY();
  }
  std::optional<engine::Vector2> BallOnScreen(int ball) const {
    InGameManager* manager = InGameManager::Instance();
    engine::Camera* camera = engine::Camera::FindByObjectName("Main Camera");
    if (!manager || !camera || manager->mPlayerFire.size() <= static_cast<std::size_t>(ball) ||
        !manager->mPlayerFire[ball])
      return std::nullopt;
    return camera->WorldToScreenPoint(manager->mPlayerFire[ball]->transform().position()).XY();
  }
  bool InPlay() const {
    UIMain* main = UIMain::Instance();
    return main && main->mSTATE() == UIMain::_PLAY && StageScenes() == 1;
  }
  int NowStage() const {
    UIMain* main = UIMain::Instance();
    return main ? main->nowStage : 1;
  }

  // Back until the exit confirmation stands open over the title.
  void EscapeOut() {
    for (int press = 0; press <= kEscapePresses && !over(); ++press) {
      UIMain* main = UIMain::Instance();
      if (main && main->mSTATE() == UIMain::_INTRO && !main->b_change && main->mEnd &&
          main->mEnd->gameObject().activeInHierarchy())
        return;
      if (press == kEscapePresses) break;
      Back();
      Step(kFramesPerPress);
    }
    if (!over())
      Fail("escape", "the back key did not lead to the exit confirmation within " + std::to_string(kEscapePresses) +
                         " presses (" + Situation() + ")");
  }

 private:
  static engine::InputEvent ScreenEvent(int w, int h) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Screen;
    e.width = w;
    e.height = h;
    return e;
  }
  void Record(const engine::InputEvent& e) { input_.push_back({NextFrame(), e}); }

  int StageScenes() const {
    int n = 0;
    for (auto& scene : game_.engine().scenes()) n += scene->isLoaded() && scene->name().starts_with("1-");
    return n;
  }
  engine::Scene* StageScene() const {
    for (auto& scene : game_.engine().scenes())
      if (scene->isLoaded() && scene->name().starts_with("1-")) return scene.get();
    return nullptr;
  }
  bool Active(const char* path) const {
    engine::Scene* scene = game_.engine().GetScene("main");
    engine::GameObject* go = scene ? scene->Find(path) : nullptr;
    return go && go->activeInHierarchy();
  }
  std::string Situation() const {
    UIMain* main = UIMain::Instance();
    if (!main) return "no controller";
    std::string shown;
    for (const char* screen : kScreens)
      if (Active(screen)) shown += std::string(shown.empty() ? "" : ", ") + screen;
    return "state " + std::to_string(main->mSTATE()) + ", shown: " + (shown.empty() ? "nothing" : shown) +
           ", stage scenes " + std::to_string(StageScenes()) + ", nowStage " + std::to_string(main->nowStage) +
           ", clearStage " + std::to_string(main->clearStage());
  }
  void Fail(const std::string& rule, const std::string& detail) {
    broken_ = Break{rule, detail, game_.engine().frameCount(), action_};
  }

  void Check() {
    UIMain* main = UIMain::Instance();
    if (!main) return Fail("screen", "no controller");
    const int state = main->mSTATE();
    // The screen on top is the screen of the state; while a slide runs, both of its screens
    // may show.
    if (!main->b_change)
      for (const char* screen : kScreens)
        if (Active(screen) != (std::string(screen) == ScreenOf(state)))
          return Fail("screen",
                      std::string(screen) + (Active(screen) ? " shown" : " hidden") + " at rest; " + Situation());
    if (Active("Canvas/Video") && state != UIMain::_PLAY)
      return Fail("overlay", "video offer off play; " + Situation());
    if (Active("Canvas/End") && state != UIMain::_INTRO)
      return Fail("overlay", "exit confirmation off the title; " + Situation());

    const int stages = StageScenes();
    if (stages > 1) return Fail("stage scenes", "two stages at once; " + Situation());
    if (stages == 1 && state != UIMain::_PLAY) return Fail("stage scenes", "a stage outside play; " + Situation());

    // A clear counts only when a ball of the loaded stage was launched; clearStage then
    // rises by one, on the advance that follows.
    engine::Scene* stage = StageScene();
    if (stage != stage_) {
      stage_ = stage;
      launched_ = false;
    }
    if (InGameManager* manager = InGameManager::Instance())
      for (auto& ball : manager->mPlayerFire)
        if (ball && ball->mSTATE() == PlayerFire::_FIRE) launched_ = true;
    const bool clearShown = main->mPlay && main->mPlay->g_Text_Clear && main->mPlay->g_Text_Clear->activeSelf();
    if (clearShown && !clearShown_) {
      if (!launched_) return Fail("clearStage", "a clear with no ball launched; " + Situation());
      credit_ = true;
    }
    clearShown_ = clearShown;
    const int cleared = main->clearStage();
    if (cleared != lastClearStage_) {
      if (cleared != lastClearStage_ + 1 || !credit_)
        return Fail("clearStage", "clearStage went from " + std::to_string(lastClearStage_) + " to " +
                                      std::to_string(cleared) + (credit_ ? "" : " with no clear played") + "; " +
                                      Situation());
      credit_ = false;
      lastClearStage_ = cleared;
    }

    for (const std::string& line : game_.log().lines())
      for (const char* fault : kFaultLines)
        if (line.find(fault) != std::string::npos) return Fail("log", line);
    game_.log().Clear();
  }

  mutable app::HeadlessGame game_;  // looked at by the const queries too
  std::vector<app::ReplayEvent> input_;
  std::optional<Break> broken_;
  std::size_t action_ = 0;
  engine::Scene* stage_ = nullptr;
  bool launched_ = false, clearShown_ = false, credit_ = false;
  int lastClearStage_ = 1;
};

// The recorded clear of a stage, its touches only, frames counted from its first event.
std::vector<app::ReplayEvent> SolutionOf(int stage) {
  std::ifstream in(std::string(TWINORBS_ASSET_DIR) + "/solutions/" + stages::SceneName(stage) + ".replay");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<app::ReplayEvent> events, touches;
  std::string error;
  if (!app::ParseReplay(text.str(), events, error)) return {};
  for (auto& ev : events)
    if (ev.event.kind == engine::InputEvent::Kind::Touch) touches.push_back(ev);
  if (touches.empty()) return {};
  const std::uint64_t first = touches.front().frame;
  for (auto& ev : touches) ev.frame -= first;
  return touches;
}

void Perform(Runner& r, const Action& a) {
  using engine::TouchPhase;
  auto at = [&](const std::string& path) { return r.PositionOf(path); };
  switch (a.kind) {
    case Kind::Wait:
      return r.Step(a.frames);
    case Kind::Tap:
    case Kind::QuickTap:
    case Kind::Hold: {
      auto p = at(a.target);
      if (!p) return r.Step();
      r.Touch(0, TouchPhase::Began, *p);
      if (a.kind != Kind::QuickTap) r.Step(a.kind == Kind::Hold ? std::max(1, a.frames) : 1);
      r.Touch(0, TouchPhase::Ended, *p);
      return r.Step();
    }
    case Kind::TwoTaps: {
      auto p = at(a.target), q = at(a.second);
      if (!p || !q) return r.Step();
      r.Touch(0, TouchPhase::Began, *p);
      r.Touch(1, TouchPhase::Began, *q);
      if (a.frames > 0) r.Step(a.frames);
      r.Touch(0, TouchPhase::Ended, *p);
      r.Touch(1, TouchPhase::Ended, *q);
      return r.Step();
    }
    case Kind::DragBall:
    case Kind::DragPages: {
      auto from = a.kind == Kind::DragBall ? r.BallOnScreen(a.ball) : at(kPages);
      if (!from) return r.Step();
      r.Touch(0, TouchPhase::Began, *from);
      r.Step();
      const int frames = std::max(1, a.frames);
      for (int k = 1; k <= frames; ++k) {
        const float f = static_cast<float>(k) / frames;
        r.Touch(0, TouchPhase::Moved, {from->x + a.dx * f, from->y + a.dy * f});
        r.Step();
      }
      r.Touch(0, TouchPhase::Ended, {from->x + a.dx, from->y + a.dy});
      return r.Step();
    }
    case Kind::Back:
      r.Back();
      return r.Step();
    case Kind::Resize:
      r.Screen(a.width, a.height);
      return r.Step();
    case Kind::Solution: {
      std::uint64_t frame = 0;
      for (const auto& ev : SolutionOf(r.NowStage())) {
        for (; frame < ev.frame; ++frame) r.Step();
        r.Feed(ev.event);
      }
      return r.Step();
    }
  }
}

// Draws the next action from what the screen shows now.
Action Draw(std::mt19937& random, const Runner& r) {
  auto chance = [&](int percent) { return std::uniform_int_distribution(0, 99)(random) < percent; };
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(random); };
  const std::vector<std::string> buttons = r.VisibleButtons();
  auto anyButton = [&] { return buttons[between(0, static_cast<int>(buttons.size()) - 1)]; };
  Action a;
  const int roll = between(0, 99);
  if (roll < 14) {
    a.kind = Kind::Wait;
    a.frames = chance(70) ? between(0, 30) : between(31, 240);
  } else if (roll < 58 && !buttons.empty()) {
    const int how = between(0, 99);
    a.kind = how < 50 ? Kind::Tap : how < 75 ? Kind::QuickTap : how < 85 ? Kind::Hold : Kind::TwoTaps;
    a.target = anyButton();
    if (a.kind == Kind::Hold) a.frames = between(2, 40);
    if (a.kind == Kind::TwoTaps) {
      a.second = anyButton();
      a.frames = between(0, 1);
    }
  } else if (roll < 70) {
    a.kind = Kind::DragBall;
    a.ball = between(0, 1);
    a.frames = between(1, 20);
    a.dx = static_cast<float>(between(-400, 400));
    a.dy = static_cast<float>(between(-400, 400));
  } else if (roll < 76) {
    a.kind = Kind::DragPages;
    a.frames = between(1, 20);
    a.dx = static_cast<float>(between(-1400, 1400));
  } else if (roll < 86) {
    a.kind = Kind::Back;
  } else if (roll < 90) {
    static constexpr std::array<std::array<int, 2>, 5> kSizes{
        {{1920, 1080}, {1280, 720}, {800, 600}, {1080, 1920}, {2560, 1080}}};
    const auto& size = kSizes[between(0, static_cast<int>(kSizes.size()) - 1)];
    a.kind = Kind::Resize;
    a.width = size[0];
    a.height = size[1];
  } else if (r.InPlay()) {
    a.kind = Kind::Solution;
  } else {
    a.kind = Kind::Back;
  }
  return a;
}

Outcome RunActions(const Sequence& s, const std::function<bool(Runner&, std::size_t)>& next) {
  Runner r(s.ads, s.clearStage);
  for (std::size_t i = 0; !r.over() && next(r, i); ++i) {
  }
  if (!r.over()) {
    r.SetAction(s.actions.size());
    r.EscapeOut();
  }
  return r.Finish();
}

}  // namespace

Outcome Explore(std::uint32_t seed, Sequence& sequence) {
  std::mt19937 random(seed);
  sequence = {};
  sequence.ads = kAdProfiles[std::uniform_int_distribution(0, 3)(random)];
  static constexpr int kStoredStages[] = {1, 1, 2, 10, 30, 99, 100};
  sequence.clearStage = kStoredStages[std::uniform_int_distribution(0, 6)(random)];
  const int length = std::uniform_int_distribution(4, 16)(random);
  return RunActions(sequence, [&](Runner& r, std::size_t i) {
    if (static_cast<int>(i) >= length) return false;
    sequence.actions.push_back(Draw(random, r));
    r.SetAction(i);
    Perform(r, sequence.actions.back());
    return true;
  });
}

Outcome Run(const Sequence& sequence) {
  return RunActions(sequence, [&](Runner& r, std::size_t i) {
    if (i >= sequence.actions.size()) return false;
    r.SetAction(i);
    Perform(r, sequence.actions[i]);
    return true;
  });
}

Sequence Shrink(const Sequence& sequence, const std::string& rule) {
  auto breaks = [&](const Sequence& s) {
    Outcome o = Run(s);
    return o.broken && o.broken->rule == rule ? std::optional<std::size_t>(o.broken->action) : std::nullopt;
  };
  Sequence best = sequence;
  auto cut = [&](std::size_t at) {
    if (at < best.actions.size()) best.actions.resize(at + 1);
  };
  if (auto at = breaks(best)) cut(*at);
  // Leave out ever smaller runs of actions while the rule still breaks.
  for (std::size_t chunk = std::max<std::size_t>(1, best.actions.size() / 2); chunk >= 1; chunk /= 2) {
    for (std::size_t from = 0; from < best.actions.size();) {
      Sequence trial = best;
      trial.actions.erase(trial.actions.begin() + from,
                          trial.actions.begin() + std::min(from + chunk, trial.actions.size()));
      if (auto at = breaks(trial)) {
        best = trial;
        cut(*at);
      } else {
        from += chunk;
      }
    }
    if (chunk == 1) break;
  }
  // Then shorten the waits and holds.
  for (std::size_t i = 0; i < best.actions.size(); ++i) {
    while (best.actions[i].frames > 0) {
      Sequence trial = best;
      trial.actions[i].frames /= 2;
      if (!breaks(trial)) break;
      best = trial;
    }
  }
  return best;
}

std::string Describe(const Action& a) {
  std::string out = KindName(a.kind);
  if (!a.target.empty()) out += " " + a.target;
  if (!a.second.empty()) out += " + " + a.second;
  if (a.kind == Kind::DragBall) out += " ball " + std::to_string(a.ball);
  if (a.kind == Kind::DragBall || a.kind == Kind::DragPages)
    out += " by (" + std::to_string(static_cast<int>(a.dx)) + ", " + std::to_string(static_cast<int>(a.dy)) + ")";
  if (a.kind == Kind::Resize) out += " " + std::to_string(a.width) + "x" + std::to_string(a.height);
  if (a.frames) out += ", " + std::to_string(a.frames) + " frames";
  return out;
}

std::string ReplayText(const Sequence& sequence, const Outcome& outcome) {
  std::ostringstream out;
  out << "# monkey ads " << sequence.ads << " clearStage " << sequence.clearStage << "\n";
  if (outcome.broken)
    out << "# broke " << outcome.broken->rule << " at frame " << outcome.broken->frame << ": " << outcome.broken->detail
        << "\n";
  for (const Action& a : sequence.actions) out << "#   " << Describe(a) << "\n";
  for (const auto& ev : outcome.input) out << app::FormatReplayEvent(ev.frame, ev.event) << "\n";
  return out.str();
}

bool RunReplay(const std::string& text, Outcome& outcome, std::string& error) {
  std::istringstream lines(text);
  std::string header, word, ads, stageWord;
  int clearStage = 0;
  std::getline(lines, header);
  std::istringstream fields(header);
  if (!(fields >> word >> word >> stageWord >> ads >> word >> clearStage) || stageWord != "ads" || clearStage < 1 ||
      clearStage > stages::kLastStage) {
    error = "the first line is not \"# monkey ads PROFILE clearStage N\"";
    return false;
  }
  std::vector<app::ReplayEvent> events;
  if (!app::ParseReplay(text, events, error)) return false;
  Runner r(ads, clearStage);
  // Events of the frames the start has run already (the screen it sets) are in.
  std::size_t next = 0;
  while (next < events.size() && events[next].frame < r.NextFrame()) ++next;
  while (!r.over() && next < events.size()) {
    for (; next < events.size() && events[next].frame == r.NextFrame(); ++next) r.Feed(events[next].event);
    r.Step();
  }
  r.Step(kSettleFrames);
  if (!r.over()) r.EscapeOut();
  outcome = r.Finish();
  return true;
}

}  // namespace monkey
