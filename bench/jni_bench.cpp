// The Java bridge: what starting the JVM costs the game, and what one call costs.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/javabridge.h"

namespace {

namespace java = engine::java;

// The game starts the JVM before its first frame. A process starts one JVM, so this runs
// once and must run first; its budgets are in bench/budgets.json.
void BM_JvmStart(benchmark::State& state) {
  for (auto _ : state) {
    if (java::LastStartCost().milliseconds > 0) {
      state.SkipWithError("the JVM was started before this benchmark");
      return;
    }
    if (!java::Available()) {
      state.SkipWithError("the JVM did not start");
      return;
    }
    const java::StartCost cost = java::LastStartCost();
    state.SetIterationTime(cost.milliseconds / 1000);
    state.counters["start_ms"] = cost.milliseconds;
    state.counters["added_MB"] = cost.kilobytes / 1024.0;
  }
}
BENCHMARK(BM_JvmStart)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What the ad mediation asks every frame while it waits for an interstitial.
void BM_InstanceCallIsReadyAd(benchmark::State& state) {
  auto sdk = java::Class::Find("com.tolvic.aos_vexa_sdk.Vexa");
  auto vexa = sdk ? sdk->CallStatic<java::Object>("getInstance") : std::nullopt;
  if (!vexa) {
    state.SkipWithError("no Vexa SDK");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(vexa->Call<bool>("isReadyAd", 1));
}
BENCHMARK(BM_InstanceCallIsReadyAd);

// Text both ways: an array of three strings in, one string out.
void BM_StaticCallWithText(benchmark::State& state) {
  auto string = java::Class::Find("java.lang.String");
  if (!string) {
    state.SkipWithError("no java.lang.String");
    return;
  }
  const java::StringArray parts = {"광고", "Crème", "ready"};
  for (auto _ : state) benchmark::DoNotOptimize(string->CallStatic<std::string>("join", ", ", parts));
}
BENCHMARK(BM_StaticCallWithText);

}  // namespace
