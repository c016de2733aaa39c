#include <gtest/gtest.h>

#include "app/headless_game.h"
#include "platform/engine/recorder.h"

namespace {

using engine::GameObject;
using engine::Ref;
using test::Calls;
using test::Journal;
using test::Recorder;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterRecorders();
    Journal().clear();
  }
  app::HeadlessGame game;
  engine::Engine& e = game.engine();
};

TEST_F(Lifecycle, AwakeAndOnEnableAtOnceStartBeforeTheFirstUpdateOfTheNextFrame) {
  GameObject& go = e.CreateObject("a");
  go.AddComponent<Recorder>();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  // AddComponent itself ran Awake and OnEnable. Start waits for the next frame, so code that
  // creates an object can still set it up before Start reads it.
  game.Step();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
  game.Step();
  EXPECT_EQ(Calls("Start").size(), 1u);
  EXPECT_EQ(Calls("Update").size(), 2u);
}

TEST_F(Lifecycle, DeactivationRunsOnDisableAndReactivationOnEnableButNoSecondAwake) {
  GameObject& parent = e.CreateObject("p");
  GameObject& child = e.CreateObject("c");
  child.transform().SetParent(&parent.transform());
  parent.AddComponent<Recorder>();
  child.AddComponent<Recorder>();
  // Gets Awake, OnEnable and Start out of the way, so the journal afterwards holds just what the
  // activity changes cause.
  game.Step();
  Journal().clear();

  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  // The child's own flag is untouched. It is inactive through its parent, which is why activating
  // the parent alone brings it back.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  game.Step();
  EXPECT_TRUE(Calls("Update").empty());

  Journal().clear();
  parent.SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
}

TEST_F(Lifecycle, AnObjectCreatedInactiveAwakensOnlyWhenActivated) {
  GameObject& go = e.CreateObject("late");
  // Must come before AddComponent, which would otherwise run Awake and OnEnable on the spot.
  go.SetActive(false);
  go.AddComponent<Recorder>();
  game.Step();
  EXPECT_TRUE(Journal().empty());
  go.SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  game.Step();
  EXPECT_EQ(Calls("Start"), std::vector<std::string>{"late"});
}

TEST_F(Lifecycle, ADisabledBehaviourWaitsForItsStart) {
  GameObject& go = e.CreateObject("d");
  auto& r = go.AddComponent<Recorder>();
  // The component was enabled when it was added, so this call produces the OnDisable expected
  // below. Start is postponed, not lost: it runs in the first frame after the behaviour is enabled
  // again.
  r.SetEnabled(false);
  game.Step();
  EXPECT_TRUE(Calls("Start").empty());
  EXPECT_EQ(Calls("OnDisable"), std::vector<std::string>{"d"});
  r.SetEnabled(true);
  game.Step();
  EXPECT_EQ(Calls("Start"), std::vector<std::string>{"d"});
}

// EarlyRecorder is registered with order -100 and goes first although it is created second. The
// two plain recorders tie and keep their creation order.
TEST_F(Lifecycle, ExecutionOrderWinsOverCreationOrder) {
  e.CreateObject("first").AddComponent<Recorder>();
  e.CreateObject("early").AddComponent<test::EarlyRecorder>();
  e.CreateObject("second").AddComponent<Recorder>();
  game.Step();
  EXPECT_EQ(Calls("Start"), (std::vector<std::string>{"early", "first", "second"}));
  EXPECT_EQ(Calls("Update"), (std::vector<std::string>{"early", "first", "second"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrameAndClearsReferences) {
  GameObject& parent = e.CreateObject("p");
  GameObject& child = e.CreateObject("c");
  child.transform().SetParent(&parent.transform());
  Ref<Recorder> pr = &parent.AddComponent<Recorder>();
  // The child has no recorder. Its reference shows that destroying a parent takes its children
  // along.
  Ref<GameObject> cr = &child;
  game.Step();
  Journal().clear();

  e.Destroy(parent);
  EXPECT_TRUE(pr);  // still there for the rest of the frame
  EXPECT_TRUE(parent.DestroyRequested());
  EXPECT_EQ(e.FindObjectOfType<Recorder>(), nullptr);  // but no longer found
  game.Step();
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);
  // The frame ran to its end as usual, then the object went.
  ASSERT_GE(Journal().size(), 2u);
  // The frame also wrote the parent's last Update and perhaps a FixedUpdate, so just the final two
  // entries are compared.
  EXPECT_EQ(std::vector<std::string>(Journal().end() - 2, Journal().end()),
            (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
}

TEST_F(Lifecycle, DelayedDestroyWaitsForScaledTime) {
  // Held through a Ref because a plain reference would dangle once the object is freed, and the
  // test has to ask afterwards.
  Ref<GameObject> go = &e.CreateObject("fx");
  e.Destroy(*go, 3.0f);
  game.StepSeconds(2.9f);
  EXPECT_TRUE(go);
  e.SetTimeScale(0);
  game.StepSeconds(5);
  EXPECT_TRUE(go) << "time stands still at scale 0";
  e.SetTimeScale(1);
  // Scaled time now stands at 2.9 + 0 + 0.2 = 3.1 seconds, past the delay of 3.
  game.StepSeconds(0.2f);
  EXPECT_FALSE(go);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
  GameObject& go = e.CreateObject("o");
  Ref<Recorder> r = &go.AddComponent<Recorder>();
  e.Destroy(*r);
  game.Step();
  EXPECT_FALSE(r);
  EXPECT_TRUE(go.Alive());
  EXPECT_EQ(go.GetComponent<Recorder>(), nullptr);
}

TEST_F(Lifecycle, FindByTypeSeesActiveObjectsInCreationOrder) {
  auto& a = e.CreateObject("a").AddComponent<Recorder>();
  auto& b = e.CreateObject("b").AddComponent<Recorder>();
  auto& c = e.CreateObject("c").AddComponent<test::EarlyRecorder>();
  b.gameObject().SetActive(false);
  a.SetEnabled(false);  // a disabled behaviour on an active object is still found
  EXPECT_EQ(e.FindObjectOfType<Recorder>(), &a);
  // EarlyRecorder derives from Recorder, so a search for the base finds it too. It comes after a
  // despite its order of -100: results follow creation, not execution order.
  EXPECT_EQ(e.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{&a, &c}));
  EXPECT_EQ(e.FindObjectsOfType<test::EarlyRecorder>(), (std::vector<test::EarlyRecorder*>{&c}));
  EXPECT_EQ(e.Find("c"), &c.gameObject());
  // Lookup by name skips inactive objects as well.
  EXPECT_EQ(e.Find("b"), nullptr);
}

// Guards against a lookup that works out once which concrete types count as a Base and then sticks
// to that answer. Derived disappears, Base is searched without it, and a new Derived must still
// turn up.
TEST_F(Lifecycle, FindByTypeStillSeesATypeWhoseObjectsAllWentAndCameBack) {
  struct Base : engine::Behaviour {};
  struct Derived : Base {};
  auto& first = e.CreateObject("first").AddComponent<Derived>();
  EXPECT_EQ(e.FindObjectsOfType<Base>(), (std::vector<Base*>{&first}));
  engine::Destroy(first.gameObject());
  game.Step();
  EXPECT_TRUE(e.FindObjectsOfType<Base>().empty());
  // Asked while no Derived exists, then one comes back beside a plain Base.
  auto& base = e.CreateObject("base").AddComponent<Base>();
  EXPECT_EQ(e.FindObjectsOfType<Base>(), (std::vector<Base*>{&base}));
  auto& again = e.CreateObject("again").AddComponent<Derived>();
  EXPECT_EQ(e.FindObjectsOfType<Base>(), (std::vector<Base*>{&base, &again}));
}

TEST_F(Lifecycle, EachPhaseReachesTheTypesThatRunInIt) {
  struct Phases : engine::Behaviour {
    int updates = 0, fixedUpdates = 0;
  };
  struct Updating : Phases {
    void Update() override { ++updates; }
  };
  // Overrides nothing itself. The engine has to notice the Update it inherits, or this type would
  // never be updated.
  struct InheritsUpdate : Updating {};
  struct Stepping : Phases {
    void FixedUpdate() override { ++fixedUpdates; }
  };
  struct Neither : Phases {};
  engine::RegisterComponent<Updating>("Updating");
  engine::RegisterComponent<InheritsUpdate>("InheritsUpdate");
  engine::RegisterComponent<Stepping>("Stepping");
  engine::RegisterComponent<Neither>("Neither");
  // Left out of the registrations above on purpose of the test: a type the registry does not know
  // must still get both phases.
  struct Unregistered : Phases {
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }
  };
  GameObject& go = e.CreateObject("phases");
  // The order must match the expected table below, which is read by the same index.
  std::vector<Phases*> all = {&go.AddComponent<Updating>(), &go.AddComponent<InheritsUpdate>(),
                              &go.AddComponent<Stepping>(), &go.AddComponent<Neither>(),
                              &go.AddComponent<Unregistered>()};
  game.Step(60);  // one second: 60 frames, 50 fixed steps
  struct Counts {
    int updates, fixedUpdates;
  };
  const Counts expected[] = {{60, 0}, {60, 0}, {0, 50}, {0, 0}, {60, 50}};
  for (std::size_t i = 0; i < all.size(); ++i) {
    // One call more or less is allowed, since the first frame and rounding of the fixed step can
    // shift the count.
    EXPECT_NEAR(all[i]->updates, expected[i].updates, 1) << all[i]->TypeName();
    EXPECT_NEAR(all[i]->fixedUpdates, expected[i].fixedUpdates, 1) << all[i]->TypeName();
  }
}

TEST_F(Lifecycle, FixedUpdateRunsFiftyTimesASecondAndReadsTheFixedStep) {
  struct StepCounter : engine::Behaviour {
    int steps = 0;
    float seen = 0;
    void FixedUpdate() override {
      ++steps;
      // During a fixed step deltaTime reads 0.02, while the engine reports the frame's 1/60 once
      // the frame is over.
      seen = engine::time::deltaTime();
    }
  };
  engine::RegisterComponent<StepCounter>("StepCounter");
  auto& counter = e.CreateObject("c").AddComponent<StepCounter>();
  game.Step();  // Start
  // The first frame may already have run a fixed step, so counting restarts here.
  counter.steps = 0;
  game.Step(60);
  EXPECT_NEAR(counter.steps, 50, 1);
  EXPECT_FLOAT_EQ(counter.seen, 0.02f);
  EXPECT_FLOAT_EQ(e.deltaTime(), 1.0f / 60);
  e.SetTimeScale(0);
  // With a time scale of 0 no scaled time builds up, so 60 frames bring no fixed step at all.
  counter.steps = 0;
  game.Step(60);
  EXPECT_EQ(counter.steps, 0);
}

// A stalled frame (a debugger, a swapped-out process) must not jump play ahead by the
// whole stall: the step is capped at a third of a second, scaled time and all.
TEST_F(Lifecycle, AStalledFrameAdvancesGameTimeByAtMostAThirdOfASecond) {
  struct Case {
    float stall, timeScale, advance;
  };
  for (Case c : {Case{2.0f, 1, 1.0f / 3}, Case{0.25f, 1, 0.25f}, Case{5.0f, 0.5f, 1.0f / 6}, Case{2.0f, 0, 0}}) {
    e.SetTimeScale(c.timeScale);
    const float before = e.time();
    e.Frame(c.stall);
    EXPECT_NEAR(e.time() - before, c.advance, 1e-5f) << c.stall << " s at scale " << c.timeScale;
    EXPECT_NEAR(e.deltaTime(), c.advance, 1e-5f) << c.stall << " s at scale " << c.timeScale;
  }
}

TEST_F(Lifecycle, DelayedCallsFollowScaledTimeAndSurviveDeactivation) {
  auto& r = e.CreateObject("o").AddComponent<Recorder>();
  int calls = 0;
  r.Invoke([&] { ++calls; }, 2.0f);
  game.StepSeconds(1.0f);
  r.gameObject().SetActive(false);
  e.SetTimeScale(0);
  game.StepSeconds(3.0f);
  EXPECT_EQ(calls, 0);
  e.SetTimeScale(1);
  // Scaled time reaches 1.0 + 0 + 1.05 = 2.05 seconds, just past the delay of 2. The object is
  // still inactive, so the call does not depend on activity.
  game.StepSeconds(1.05f);
  EXPECT_EQ(calls, 1);

  r.Invoke([&] { ++calls; }, 1.0f);
  EXPECT_TRUE(r.IsInvoking());
  r.CancelInvoke();
  game.StepSeconds(2.0f);
  EXPECT_EQ(calls, 1);

  r.Invoke([&] { ++calls; }, 0.5f);
  // The object goes at the end of the first frame, well before the half second is over.
  e.Destroy(r.gameObject());
  game.StepSeconds(1.0f);
  EXPECT_EQ(calls, 1) << "a destroyed owner's calls are dropped";
}

// Programmer errors stop a debug build at the call that made them (release builds, where
// the checks are compiled out, skip this).
TEST_F(Lifecycle, ProgrammerErrorsStopADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out";
#else
  // This style runs the test program anew for each death check instead of continuing from a plain
  // fork, which is more reliable when threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(e.AddSystem(nullptr), "AddSystem needs a system");
  EXPECT_DEATH(e.Frame(-0.1f), "finite, non-negative");
  GameObject& go = e.CreateObject("o");
  auto& r = go.AddComponent<Recorder>();
  // The object already owns r, so a second owner would free it twice. The statement runs just in
  // the child process, which dies at the check, and the parent's object is unaffected.
  EXPECT_DEATH(go.AddComponent(std::unique_ptr<engine::Component>(&r)), "AddComponent takes a new component");
#endif
}

}  // namespace
