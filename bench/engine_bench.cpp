// The cost of the frame loop itself, with nothing to do but visit every behaviour.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

namespace {

class Idle : public engine::Behaviour {
 public:
  void Update() override {}
};

class Needle : public engine::Behaviour {};

void RegisterBenchTypes() {
  engine::RegisterComponent<Idle>("BenchIdle");
  engine::RegisterComponent<Needle>("BenchNeedle");
}

void BM_EngineFrame1000(benchmark::State& state) {
  RegisterBenchTypes();
  engine::SetLogToStderr(false);
  engine::Engine e;
  for (int i = 0; i < 1000; ++i) e.CreateObject("idle" + std::to_string(i)).AddComponent<Idle>();
  e.Frame(1.0f / 60);  // Start runs on the first frame
  for (auto _ : state) e.Frame(1.0f / 60);
}
BENCHMARK(BM_EngineFrame1000);

void BM_FindByType1000(benchmark::State& state) {
  RegisterBenchTypes();
  engine::SetLogToStderr(false);
  engine::Engine e;
  for (int i = 0; i < 1000; ++i) e.CreateObject("idle" + std::to_string(i)).AddComponent<Idle>();
  e.CreateObject("needle").AddComponent<Needle>();
  for (auto _ : state) benchmark::DoNotOptimize(e.FindObjectOfType<Needle>());
}
BENCHMARK(BM_FindByType1000);

// A stage file of 100,000 objects, half of them children, each with a behaviour: loaded,
// started and unloaded again. Unloading used to cost time in the square of the count.
void BM_LoadUnload100k(benchmark::State& state) {
  RegisterBenchTypes();
  engine::SetLogToStderr(false);
  std::string json = R"({"objects": [)";
  for (int i = 0; i < 50000; ++i) {
    if (i) json += ',';
    json += R"({"name": "o)" + std::to_string(i) +
            R"(", "components": [{"type": "BenchIdle"}], "children": [{"components": [{"type": "BenchIdle"}]}]})";
  }
  json += "]}";
  engine::Engine e;
  for (auto _ : state) {
    e.LoadSceneNow("big", json, "(bench)");
    e.Frame(1.0f / 60);
    e.UnloadScene("big");
    e.Frame(1.0f / 60);
  }
  state.counters["objects"] = 100000;
}
BENCHMARK(BM_LoadUnload100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
