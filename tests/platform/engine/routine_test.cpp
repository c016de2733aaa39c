#include <gtest/gtest.h>

#include "app/headless_game.h"

namespace {

using engine::NextFrame;
using engine::Ref;
using engine::Routine;
using engine::WaitSeconds;

// A behaviour whose routines write their steps into `steps`.
class Stepper : public engine::Behaviour {
 public:
  std::vector<std::string> steps;

  // Waits n times and writes n + 1 entries, so Frames(0) never suspends and is over before
  // StartCoroutine returns.
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      steps.push_back("frame" + std::to_string(i));
      co_await NextFrame{};
    }
    steps.push_back("done");
  }
  Routine Wait(float seconds) {
    steps.push_back("waiting");
    co_await WaitSeconds{seconds};
    steps.push_back("waited");
  }
  // Starts a sibling routine from inside a routine.
  Routine Spawner() {
    steps.push_back("spawner");
    StartCoroutine(Frames(1));
    co_await NextFrame{};
    steps.push_back("spawner done");
  }
  // Deactivates its own object halfway: the routine must end there.
  Routine SelfDeactivating() {
    steps.push_back("before");
    co_await NextFrame{};
    // The routine is ended while its own code is running. The body carries on to the next wait and
    // is not resumed from there.
    gameObject().SetActive(false);
    co_await NextFrame{};
    steps.push_back("after");
  }
  Routine Throws() {
    // Waiting first makes the exception surface while a frame resumes the routine, not inside
    // StartCoroutine.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { engine::RegisterComponent<Stepper>("Stepper"); }
  app::HeadlessGame game;
  engine::Engine& e = game.engine();
  Stepper& s = e.CreateObject("s").AddComponent<Stepper>();
};

TEST_F(Routines, TheFirstStepRunsInsideTheStartingCallThenOneStepAFrame) {
  auto id = s.StartCoroutine(s.Frames(2));
  EXPECT_NE(id, 0u);
  EXPECT_EQ(s.steps, std::vector<std::string>{"frame0"});
  game.Step();
  EXPECT_EQ(s.steps, (std::vector<std::string>{"frame0", "frame1"}));
  game.Step();
  EXPECT_EQ(s.steps.back(), "done");
  EXPECT_EQ(s.RunningRoutines(), 0u);
}

TEST_F(Routines, ARoutineThatNeverWaitsFinishesInTheCall) {
  // An id of 0 means nothing is left running. A refused start returns the same value.
  EXPECT_EQ(s.StartCoroutine(s.Frames(0)), 0u);
  EXPECT_EQ(s.steps, std::vector<std::string>{"done"});
}

TEST_F(Routines, WaitSecondsFollowsScaledTime) {
  struct Case {
    float scale;
    float seconds;
    bool resumed;
  };
  for (Case c : {Case{1, 0.45f, false}, Case{1, 0.55f, true}, Case{0, 5.0f, false}, Case{2, 0.3f, true}}) {
    app::HeadlessGame g;
    auto& st = g.engine().CreateObject("w").AddComponent<Stepper>();
    g.engine().SetTimeScale(c.scale);
    st.StartCoroutine(st.Wait(0.5f));
    g.StepSeconds(c.seconds);
    EXPECT_EQ(st.steps.back() == "waited", c.resumed) << "scale " << c.scale << " after " << c.seconds << " s";
  }
}

// A wait of no time (or less) still yields: the routine goes on in the next frame, never
// within the frame it began waiting in, even when that frame runs routines after it.
TEST_F(Routines, AWaitOfNoTimeResumesInTheNextFrame) {
  for (float seconds : {0.0f, -1.0f}) {
    Stepper& w = e.CreateObject("w").AddComponent<Stepper>();
    w.StartCoroutine(w.Wait(seconds));
    EXPECT_EQ(w.steps, std::vector<std::string>{"waiting"}) << seconds;
    game.Step();
    EXPECT_EQ(w.steps, (std::vector<std::string>{"waiting", "waited"})) << seconds;
  }
  // Started from a routine that runs in the frame: still not in that frame.
  struct Starter : engine::Behaviour {
    Stepper* target = nullptr;
    void Update() override {
      if (target) target->StartCoroutine(target->Wait(0));
      target = nullptr;
    }
  };
  engine::RegisterComponent<Starter>("Starter");
  Stepper& later = e.CreateObject("later").AddComponent<Stepper>();
  auto& starter = e.CreateObject("starter").AddComponent<Starter>();
  game.Step();  // Start
  starter.target = &later;
  game.Step();
  EXPECT_EQ(later.steps, std::vector<std::string>{"waiting"}) << "resumed in the frame it began waiting";
  game.Step();
  EXPECT_EQ(later.steps, (std::vector<std::string>{"waiting", "waited"}));
}

TEST_F(Routines, DestroyingTheOwnerMidWaitEndsTheRoutine) {
  // Taken before the destruction, because s itself may not be touched once the object is freed.
  Ref<Stepper> ref = &s;
  s.StartCoroutine(s.Wait(0.5f));
  e.Destroy(s.gameObject());
  game.StepSeconds(1.0f);
  EXPECT_FALSE(ref);  // no resume touched the freed behaviour (ASan would say otherwise)
}

TEST_F(Routines, DeactivationEndsRoutinesAndInactiveObjectsCannotStartThem) {
  s.StartCoroutine(s.Frames(5));
  s.gameObject().SetActive(false);
  EXPECT_EQ(s.RunningRoutines(), 0u);
  s.gameObject().SetActive(true);
  game.Step(6);
  EXPECT_EQ(s.steps, std::vector<std::string>{"frame0"});

  app::LogCapture log;
  s.gameObject().SetActive(false);
  EXPECT_EQ(s.StartCoroutine(s.Frames(1)), 0u);
  EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(Routines, DisablingTheBehaviourKeepsItsRoutines) {
  s.StartCoroutine(s.Frames(1));
  // Unlike deactivating the object, this leaves the routine running to its end.
  s.SetEnabled(false);
  game.Step();
  EXPECT_EQ(s.steps.back(), "done");
}

TEST_F(Routines, ARoutineMayStartAnotherAndEndItsOwnObject) {
  s.StartCoroutine(s.Spawner());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"spawner", "frame0"}));
  game.Step();
  // The inner routine took its first step inside the outer one. In the next frame they resume in
  // the order they were started, the outer one first.
  EXPECT_EQ(s.steps, (std::vector<std::string>{"spawner", "frame0", "spawner done", "done"}));

  s.steps.clear();
  s.StartCoroutine(s.SelfDeactivating());
  game.Step(3);
  EXPECT_EQ(s.steps, std::vector<std::string>{"before"});
  EXPECT_EQ(s.RunningRoutines(), 0u);
}

TEST_F(Routines, StopCoroutineEndsOnlyThatRoutine) {
  auto a = s.StartCoroutine(s.Frames(3));
  s.StartCoroutine(s.Wait(0.1f));
  // Ends the first routine after "frame0". The waiting one was started later and must run on
  // undisturbed.
  s.StopCoroutine(a);
  game.StepSeconds(0.5f);
  EXPECT_EQ(s.steps, (std::vector<std::string>{"frame0", "waiting", "waited"}));
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALogLine) {
  app::LogCapture log;
  s.StartCoroutine(s.Throws());
  game.Step(2);
  EXPECT_EQ(s.RunningRoutines(), 0u);
  EXPECT_TRUE(log.Contains("exception"));
}

}  // namespace
