// Behaviours that write what happens to them into one shared journal, so a test can
// assert the order of lifecycle calls.
#pragma once

#include <string>
#include <vector>

#include "platform/engine.h"

namespace test {

std::vector<std::string>& Journal();

// Records every lifecycle call as "<object>.<Call>".
class Recorder : public engine::Behaviour {
 public:
  int value = 0;
  engine::Ref<engine::GameObject> target;
  engine::Ref<Recorder> peer;
  std::vector<int> numbers;

  void Describe(engine::Fields& f) override {
    f("value", value);
    f("target", target);
    f("peer", peer);
    f("numbers", numbers);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { Journal().push_back(gameObject().name() + "." + what); }
};

// The same, registered to run before everything else.
class EarlyRecorder : public Recorder {};

void RegisterRecorders();
// The journal entries for one call ("Start"), in order.
std::vector<std::string> Calls(const std::string& call);

}  // namespace test
