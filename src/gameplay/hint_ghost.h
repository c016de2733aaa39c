// The hint: a stage's clearing flight, recorded from its solution by the stage tool and
// shipped beside it (assets/solutions/1-N.flight), flown again by see-through ghosts of the
// two balls. A ghost has no collider and no body: it is drawn only, and the stage, its
// balls and its pieces are exactly as they were.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"

namespace hint_ghost {

// Where each ball was, every `frameSeconds` of the flight from the first grab on; a ball
// that is gone (fused, or out of play) has no more samples.
struct Flight {
  float frameSeconds = 1.0f / 30;
  std::array<std::vector<engine::Vector3>, 2> paths;
};

// The text of a flight file: a "frame_seconds S" line, then one "p" line per sample with
// both balls' x y z ("-" for a ball that is gone); '#' lines are comments.
std::string FormatFlight(const Flight& flight, const std::string& comment);
// Nothing, with one log line naming `file`, for a text that is not a flight.
std::optional<Flight> ParseFlight(const std::string& text, const std::string& file);

// The shipped flight of a stage's scene ("1-N"); nothing when there is none or it is bad.
std::filesystem::path FlightPath(const std::filesystem::path& assetDir, const std::string& sceneName);
std::optional<Flight> LoadFlight(const std::filesystem::path& assetDir, const std::string& sceneName);

// Ghosts in `scene` fly `flight` once, each coloured as the ball it follows, trailing its
// path; ghosts of an earlier hint in the scene go first.
void ShowGhosts(engine::Scene& scene, const Flight& flight);
// The ghosts flying now in `scene`.
int GhostsIn(const engine::Scene& scene);

}  // namespace hint_ghost

// One ghost ball: follows its path by game time, leaves the line it flew, and goes a
// moment after the path ends.
class HintGhost : public engine::Behaviour {
 public:
  std::vector<engine::Vector3> path;
  float frameSeconds = 1.0f / 30;
  // The ghost waits this long on its first point, so the eye finds it before it flies.
  float leadIn = 0.4f;

  void Start() override;
  void Update() override;

 private:
  float t_ = 0;
  engine::LineRenderer* trail_ = nullptr;
  bool ended_ = false;
};
