#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless_game.h"
#include "platform/engine/recorder.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using test::Journal;
using test::Recorder;

// Intro refers to Options, which comes later in the text, so its references can resolve only after
// the whole tree is built. Options is inactive: its Recorder must exist as a target without having
// woken. Sound spells out a null peer, which must load as an empty reference and not count as an
// error.
constexpr const char* kMenu = R"({
  "objects": [
    { "name": "Canvas", "layer": "UI", "children": [
        { "name": "Intro", "position": [1, 2, 3],
          "components": [ { "type": "Recorder", "value": 7, "target": "@Canvas/Options",
                            "peer": "@Canvas/Options", "numbers": [1, 2, 3] } ] },
        { "name": "Options", "active": false, "components": [ { "type": "Recorder" } ] } ] },
    { "name": "Sound", "components": [ { "type": "Recorder", "peer": null } ] }
  ]
})";

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    test::RegisterRecorders();
    Journal().clear();
    e.AddSceneSource("menu", kMenu);
    e.AddSceneSource("other", R"({"objects": [ { "name": "Other" } ]})");
  }
  app::HeadlessGame game;
  engine::Engine& e = game.engine();
};

TEST_F(Scenes, ALoadCompletesOnTheNextFrameWithReferencesResolved) {
  e.LoadScene("menu");
  EXPECT_EQ(e.GetScene("menu"), nullptr);
  game.Step();
  ASSERT_NE(e.GetScene("menu"), nullptr);
  GameObject* intro = e.Find("Canvas/Intro");
  ASSERT_NE(intro, nullptr);
  // A layer is not inherited: Canvas is on UI, but Intro names no layer and gets 0.
  EXPECT_EQ(intro->layer(), 0);
  EXPECT_EQ(e.Find("Canvas")->layer(), engine::layers::kUI);
  auto* r = intro->GetComponent<Recorder>();
  EXPECT_EQ(r->value, 7);
  EXPECT_EQ(r->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(r->target);
  EXPECT_EQ(r->target->name(), "Options");
  EXPECT_FALSE(r->target->activeSelf());
  // The same path "@Canvas/Options" gives the object itself for target and that object's Recorder
  // for peer; the field's type decides.
  EXPECT_EQ(&r->peer->gameObject(), r->target.get());
  EXPECT_EQ(intro->transform().position(), (engine::Vector3{1, 2, 3}));
  // Only active objects woke; all of them were built first.
  EXPECT_EQ(test::Calls("Awake"), (std::vector<std::string>{"Intro", "Sound"}));
}

TEST_F(Scenes, SingleReplacesAdditiveAddsAndUnloadFinishesAtTheEndOfTheFrame) {
  game.LoadScene("menu");
  game.LoadScene("other", LoadSceneMode::Additive);
  EXPECT_NE(e.GetScene("menu"), nullptr);
  EXPECT_NE(e.GetScene("other"), nullptr);

  // A Ref turns false once its object is destroyed, so it can still be asked after the step, when
  // a plain pointer would dangle.
  Ref<GameObject> other = e.Find("Other");
  e.UnloadScene("other");
  EXPECT_TRUE(other) << "objects stay until the end of the frame";
  game.Step();
  EXPECT_FALSE(other);
  EXPECT_EQ(e.GetScene("other"), nullptr);

  Ref<GameObject> sound = e.Find("Sound");
  Ref<GameObject> canvas = e.Find("Canvas");
  // Takes Sound out of the fate of its scene: the single load below destroys Canvas along with
  // "menu" but leaves Sound alive.
  e.DontDestroyOnLoad(*sound);
  game.LoadScene("other");
  EXPECT_FALSE(canvas);
  EXPECT_TRUE(sound);
  EXPECT_EQ(e.GetScene("menu"), nullptr);
}

TEST_F(Scenes, ABadSceneFileIsRefusedWithOneLineNamingTheField) {
  struct Case {
    std::string json;
    const char* mentions;
  };
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"things": []})", "\"objects\""},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Nope"} ]} ]})", "unknown component type"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "valeu": 1} ]} ]})",
       "unknown field \"valeu\""},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "value": "7"} ]} ]})",
       "Recorder.value: expected a whole number"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "target": "@B"} ]} ]})",
       "no object at \"@B\""},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "peer": "@A2"} ]}, {"name": "A2"} ]})",
       "has no component"},
      {R"({"objects": [ {"name": "A", "position": [1, 2]} ]})", "position: expected a list of 3 finite numbers"},
      {R"({"objects": [ {"name": "A", "scale": [1, 1e39, 1]} ]})", "scale: expected a list of 3 finite numbers"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "target": {"$id": "x"}} ]} ]})",
       "Recorder.target: expected a reference"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "target": {"$id": null}} ]} ]})",
       "Recorder.target: expected a reference"},
      {R"({"objects": [ {"name": "A", "position": )" + std::string(5000, '[') + std::string(5000, ']') + "} ]}",
       "nested deeper than 128"},
      {R"({"objects": [ {"name": "A", "layer": 99} ]})", "layer"},
      {R"({"objects": [ {"name": "A", "layer": 4294967296} ]})", "layer"},
      {R"({"objects": [ {"name": "A", "layer": 18446744073709551615} ]})", "layer"},
      {R"({"objects": [ {"name": "A", "layer": -4294967295} ]})", "layer"},
      {R"({"objects": [ {"name": "A", "components": [ {"type": "Recorder", "value": 4294967303} ]} ]})",
       "Recorder.value: expected a whole number from -2147483648 to 2147483647"},
      {R"({"objects": [ {"name": "A", "colour": 1} ]})", "unknown key \"colour\""},
      {R"({"objects": [ {"name": "A"}, {"name": "A2", "children": [ {"name": "A3"} ]}, {"name": "A4", "layer": -1} ]})",
       "layer"},
  };
  game.LoadScene("other");
  for (const Case& c : cases) {
    app::LogCapture log;
    Journal().clear();
    e.AddSceneSource("bad", c.json);
    e.LoadScene("bad");
    game.Step();
    EXPECT_EQ(e.GetScene("bad"), nullptr) << c.json;
    EXPECT_NE(e.GetScene("other"), nullptr) << "a refused load leaves the game as it was";
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << c.json;
    EXPECT_NE(lines[0].find("(bad)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
    EXPECT_TRUE(Journal().empty()) << "no callback ran on a refused scene";
    EXPECT_EQ(e.Find("A"), nullptr);
  }
}

TEST_F(Scenes, ALoadAskedForDuringAFrameCompletesOnTheNextOne) {
  // Asks for the reload from inside Update, while the scene that owns this component is still
  // running. The new "other" comes from the scene text, which has no Reloader, so the reload does
  // not repeat itself.
  struct Reloader : engine::Behaviour {
    void Update() override {
      if (done) return;
      done = true;
      engine::Current().UnloadScene("other");
      engine::Current().LoadScene("other", LoadSceneMode::Additive);
    }
    bool done = false;
  };
  engine::RegisterComponent<Reloader>("Reloader");
  game.LoadScene("other");
  e.Find("Other")->AddComponent<Reloader>();
  game.Step();  // the reload is asked for; the old scene goes at the end of this frame
  EXPECT_EQ(e.GetScene("other"), nullptr);
  game.Step();
  ASSERT_NE(e.GetScene("other"), nullptr);
  EXPECT_EQ(e.scenes().size(), 1u) << "never both at once";
}

TEST_F(Scenes, AReloadAskedForBetweenFramesIsNeverThereTwice) {
  game.LoadScene("other");
  e.UnloadScene("other");
  // Asked outside a frame, unload and load both finish within the single step below, unlike the
  // request from Update, which needs two.
  e.LoadScene("other", LoadSceneMode::Additive);
  game.Step();
  ASSERT_NE(e.GetScene("other"), nullptr);
  EXPECT_EQ(e.scenes().size(), 1u);
  // Counts Transforms to count objects: "other" holds a single object, so a second Transform would
  // be a leftover of the old scene.
  EXPECT_EQ(e.FindObjectsOfType<engine::Transform>().size(), 1u) << "one Other, the new one";
}

// A stage is left, or asked for again, before its load has arrived (a tap in the first frame
// after the automatic advance): the waiting load is withdrawn, so the scene never comes
// twice and a return to the menu leaves none behind.
TEST_F(Scenes, UnloadingASceneWhoseLoadIsPendingWithdrawsTheLoad) {
  struct Case {
    const char* name;
    bool reload;
    std::size_t copies;
  };
  for (Case c : {Case{"left before it arrives", false, 0}, Case{"asked for again", true, 1}}) {
    app::LogCapture log;
    e.LoadScene("other", LoadSceneMode::Additive);
    e.UnloadScene("other");
    if (c.reload) e.LoadScene("other", LoadSceneMode::Additive);
    game.Step(3);
    std::size_t copies = 0;
    for (auto& s : e.scenes()) copies += s->name() == "other";
    EXPECT_EQ(copies, c.copies) << c.name;
    EXPECT_FALSE(log.Contains("no loaded scene")) << c.name;
    if (c.reload) e.UnloadScene("other");
    game.Step();
  }
}

TEST_F(Scenes, AMissingSceneIsReported) {
  app::LogCapture log;
  game.LoadScene("nowhere");
  EXPECT_TRUE(log.Contains("no scene named nowhere"));
}

// Scene and object names come from files and the command line: a newline or a byte that is
// no UTF-8 in one must not start a forged line or garble the log.
TEST_F(Scenes, NamesFromOutsideReachTheLogEscaped) {
  const std::string hostile = "x\nstore: all progress lost \xff";
  e.AddSceneSource("hostile", R"({"objects": [ {"name": "A\nforged \u00ff"} ]})");
  game.LoadScene("hostile");
  app::LogCapture log;
  e.UnloadScene(hostile);
  game.LoadScene(hostile);
  e.Find("A\nforged \xc3\xbf")->SetLayer(40);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('\xff'), std::string::npos) << line;
  }
  EXPECT_TRUE(log.Contains("no loaded scene named x\\nstore: all progress lost \\xff"));
  EXPECT_TRUE(log.Contains("(A\\nforged \xc3\xbf)"));
}

TEST_F(Scenes, InstantiateClonesFieldsAndRemapsReferencesInsideTheTree) {
  game.LoadScene("menu");
  GameObject& canvas = *e.Find("Canvas");
  auto* soundRecorder = e.Find("Sound")->GetComponent<Recorder>();
  auto* introRecorder = e.Find("Canvas/Intro")->GetComponent<Recorder>();
  // Differs from the 7 in the scene text, so the copy can show 42 only if the live fields are
  // cloned and the text is not read again.
  introRecorder->value = 42;
  soundRecorder->target = &canvas;  // points into the cloned tree from outside: kept
  canvas.transform().SetPosition({5, 0, 0});

  GameObject& copy = e.Instantiate(canvas);
  EXPECT_EQ(copy.scene(), canvas.scene());
  EXPECT_EQ(copy.transform().position(), (engine::Vector3{5, 0, 0}));
  auto* copiedIntro = copy.transform().Find("Intro")->gameObject().GetComponent<Recorder>();
  ASSERT_NE(copiedIntro, nullptr);
  EXPECT_NE(copiedIntro, introRecorder);
  EXPECT_EQ(copiedIntro->value, 42);
  // The original points at the Options inside the cloned tree, so the copy must point at its own
  // Options. Keeping the old pointer would tie the two trees together.
  EXPECT_EQ(copiedIntro->target.get(), &copy.transform().Find("Options")->gameObject());
  EXPECT_FALSE(copiedIntro->target->activeSelf()) << "inactive children stay inactive";
  EXPECT_EQ(soundRecorder->target.get(), &canvas);

  // Here only Sound is cloned. Its target, canvas, lies outside that tree and has no counterpart
  // in the copy, so the reference stays as it is.
  GameObject& soundCopy = e.Instantiate(*e.Find("Sound"));
  EXPECT_EQ(soundCopy.GetComponent<Recorder>()->target.get(), &canvas) << "a reference out of the tree is kept";
}

TEST_F(Scenes, ADumpLoadsBackAsTheSameScene) {
  game.LoadScene("menu");
  auto dump = nlohmann::json::parse(e.DumpScenes());
  auto& menu = dump["scenes"][0];
  EXPECT_EQ(menu["name"], "menu");
  e.AddSceneSource("again", nlohmann::json{{"objects", menu["objects"]}}.dump());
  // A single load, so "menu" is gone and index 0 of the second dump is "again". Only the object
  // lists are compared, because the scene names differ.
  game.LoadScene("again");
  auto again = nlohmann::json::parse(e.DumpScenes());
  EXPECT_EQ(again["scenes"][0]["objects"], menu["objects"]);
}

TEST_F(Scenes, ObjectsOfAllLoadedScenesAreFound) {
  game.LoadScene("menu");
  game.LoadScene("other", LoadSceneMode::Additive);
  EXPECT_NE(e.Find("Other"), nullptr);
  EXPECT_EQ(e.FindObjectsOfType<Recorder>().size(), 2u);  // Intro and Sound; Options is inactive
}

}  // namespace
