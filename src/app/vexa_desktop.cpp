#include "app/vexa_desktop.h"

#include <memory>
#include <optional>

#include "platform/engine.h"
#include "platform/javabridge.h"
#include "platform/sim/ad_overlay.h"

namespace java = engine::java;

namespace {

constexpr const char* kVexaClass = "com.tolvic.aos_vexa_sdk.Vexa";

// Answers the SDK's AdPresenter calls, on the SDK's thread.
class OverlayPresenter final : public java::ProxyHandler {
 public:
  explicit OverlayPresenter(java::Class vexa) : vexa_(std::move(vexa)) {}

  java::Value Invoke(std::string_view method, std::span<const java::Value> args) override {
    // A showAd call with three arguments of other types shows nothing and falls through to the log
    // line below, like an unknown method.
    if (method == "showAd" && args.size() == 3) {
      const auto* product = std::get_if<std::int32_t>(&args[0]);
      const auto* network = std::get_if<std::string>(&args[1]);
      const auto* seconds = std::get_if<std::int32_t>(&args[2]);
      if (product && network && seconds) {
        // The callback takes its own copies of the class and the product number, so it needs
        // neither this handler nor the argument span to exist when it runs.
        java::Class vexa = vexa_;
        engine::sim::AdOverlay::Present(*network, *seconds, [vexa, p = *product] {
          if (auto sdk = vexa.CallStatic<java::Object>("getInstance")) sdk->Call<void>("closeAd", p);
        });
        return {};
      }
    } else if (method == "showBanner") {
      engine::sim::AdOverlay::PresentBanner("Vexa", true);
      return {};
    } else if (method == "hideBanner") {
      engine::sim::AdOverlay::PresentBanner("Vexa", false);
      return {};
    }
    engine::Log("Vexa presenter: unexpected call " + engine::EscapeForLog(method));
    return {};
  }

 private:
  java::Class vexa_;
};

class GameClock final : public engine::System {
 public:
  void EndFrame(engine::Engine& e) override {
    if (!vexa_) {
      if (looked_) return;
      looked_ = true;
      if (!java::Available() || !(vexa_ = java::Class::Find(kVexaClass))) return;
    }
    carried_ += e.unscaledDeltaTime() * 1000.0;
    const auto ms = static_cast<std::int32_t>(carried_);
    carried_ -= ms;
    if (ms > 0) vexa_->CallStatic<void>("advanceClock", ms);
  }

 private:
  std::optional<java::Class> vexa_;
  bool looked_ = false;
  double carried_ = 0;  // the part of a millisecond not handed on yet
};

}  // namespace

std::shared_ptr<engine::System> app::VexaGameClock() { return std::make_shared<GameClock>(); }

bool app::ConnectVexaToDesktop(const engine::sim::AdProfile& profile, bool gameClock) {
  std::optional<java::Class> vexa = java::Class::Find(kVexaClass);
  if (!vexa) {
    engine::Log("Vexa: the SDK's Java side is missing; it keeps its own behaviour");
    return false;
  }
  if (gameClock && !vexa->CallStatic<void>("useGameClock")) return false;
  const auto ms = [](float seconds) { return static_cast<std::int32_t>(seconds * 1000); };
  // A request that does not fill is an outright failure in this profile's words, so the
  // SDK's own failure chance stays at 0 and its fill carries the profile.
  const bool profiled = vexa->CallStatic<void>("setProfile", static_cast<std::int32_t>(profile.seed),
                                               static_cast<std::int32_t>(profile.fillPercent), std::int32_t{0},
                                               ms(profile.loadSeconds), ms(profile.adSeconds));
  auto presenter = java::MakeProxy("com.tolvic.aos_vexa_sdk.AdPresenter", std::make_shared<OverlayPresenter>(*vexa));
  const bool presented = presenter && vexa->CallStatic<void>("setPresenter", *presenter);
  return profiled && presented;
}
