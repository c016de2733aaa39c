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

}  // namespace
