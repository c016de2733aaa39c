#include "app/headless_game.h"

#include <cmath>
#include <mutex>

#include "ads/vexa/ClientDummy.h"
#include "ads/vexa/VexaClient.h"
#include "app/components.h"
#include "app/game.h"
#include "platform/draw2d.h"
#include "platform/headless/headless_audio.h"
#include "sound/synth/synth.h"

namespace app {

class HeadlessGame::Injector final : public engine::System {
 public:
  void Queue(const engine::InputEvent& e) { queued_.push_back(e); }
  void Input(engine::Engine& e) override {
    for (auto& ev : queued_) e.input().Apply(ev);
    queued_.clear();
  }

 private:
  std::vector<engine::InputEvent> queued_;
};

std::string HeadlessGame::DefaultAssetDir() { return TWINORBS_ASSET_DIR; }

HeadlessGame::HeadlessGame(std::string assetDir)
    : store_(std::make_shared<engine::MemoryStore>()),
      engine_(std::make_unique<engine::Engine>(engine::EngineConfig{assetDir})),
      injector_(std::make_shared<Injector>()),
      audio_(std::make_shared<engine::headless::HeadlessAudio>()) {
  // Clips and pictures are process-wide and the same for every game: make them once.
  static std::once_flag assets;
  std::call_once(assets, [] {
    sound::synth::RegisterGameClips();
    engine::draw::RegisterBuiltinPictures();
  });
  app::RegisterGameComponents();
  engine_->SetPrefs(store_);
  engine_->AddSystem(injector_);
  engine_->AddSystem(audio_);
  // No ad network, and the Vexa side is the dummy: a scenario runs the same whatever the
  // embedded JVM's timing. Tests of the ads install their own.
  app::AddGameSystems(*engine_, store_, {}, std::nullopt);
  VexaClient::Use(std::make_shared<ClientDummy>());
  engine::SetUrlOpener([](std::string_view url) {
    engine::Log("test: would open " + std::string(url));
    return true;
  });
}

HeadlessGame::~HeadlessGame() {
  engine_.reset();
  engine::SetUrlOpener({});
}

void HeadlessGame::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame(kFrameStep);
}

void HeadlessGame::StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / kFrameStep))); }

void HeadlessGame::LoadScene(const std::string& name, engine::LoadSceneMode mode) {
  engine_->LoadScene(name, mode);
  Step();
}

void HeadlessGame::Touch(int finger, engine::TouchPhase phase, engine::Vector2 position) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Touch;
  e.touch = {finger, position, phase};
  injector_->Queue(e);
}

void HeadlessGame::BackKey() {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::BackKey;
  injector_->Queue(e);
}

void HeadlessGame::SetScreen(int width, int height) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Screen;
  e.width = width;
  e.height = height;
  injector_->Queue(e);
}

}  // namespace app
