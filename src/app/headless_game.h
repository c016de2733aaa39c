// The whole game without a window, for scenario tests: an engine with every component
// type registered, an in-memory store, input injected frame by frame and the log captured.
#pragma once

#include <memory>
#include <string>

#include "app/log_capture.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace engine::headless {
class HeadlessAudio;
}

namespace app {

class HeadlessGame {
 public:
  static constexpr float kFrameStep = 1.0f / 60.0f;

  explicit HeadlessGame(std::string assetDir = DefaultAssetDir());
  ~HeadlessGame();

  engine::Engine& engine() { return *engine_; }
  engine::MemoryStore& store() { return *store_; }
  LogCapture& log() { return log_; }
  // The sound output: what plays, frame by frame.
  engine::headless::HeadlessAudio& audio() { return *audio_; }

  // Runs frames of 1/60 s.
  void Step(int frames = 1);
  void StepSeconds(float seconds);
  // Loads a scene and runs the frame in which the load completes.
  void LoadScene(const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Single);

  // Input for the next frame, in screen pixels (origin bottom-left).
  void Touch(int finger, engine::TouchPhase phase, engine::Vector2 position);
  void BackKey();
  void SetScreen(int width, int height);

  // The repository's assets/ folder.
  static std::string DefaultAssetDir();

 private:
  class Injector;
  LogCapture log_;
  std::shared_ptr<engine::MemoryStore> store_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<Injector> injector_;
  std::shared_ptr<engine::headless::HeadlessAudio> audio_;
};

}  // namespace app
