#include "gameplay/hint_ghost.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "gameplay/PlayerFire.h"

namespace hint_ghost {

namespace {

// A little in front of the play plane, so a ghost shows over the ball it starts on.
constexpr float kInFront = -0.2f;
// More than any stage's flight at the sampling the stage tool writes: a longer file is not a flight.
constexpr std::size_t kMostSamples = 20000;

// A whole word as a finite number; "1.5abc" and "inf" are not.
bool ReadNumber(std::istringstream& in, float& out) {
  std::string word;
  if (!(in >> word)) return false;
  try {
    std::size_t used = 0;
    out = std::stof(word, &used);
    return used == word.size() && std::isfinite(out);
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadPoint(std::istringstream& in, std::optional<engine::Vector3>& out) {
  std::streampos at = in.tellg();
  std::string first;
  if (!(in >> first)) return false;
  if (first == "-") {
    out.reset();
    return true;
  }
  in.seekg(at);
  engine::Vector3 p;
  if (!ReadNumber(in, p.x) || !ReadNumber(in, p.y) || !ReadNumber(in, p.z)) return false;
  out = p;
  return true;
}

}  // namespace

std::string FormatFlight(const Flight& flight, const std::string& comment) {
  std::string out = "# " + comment + "\n";
  char line[160];
  std::snprintf(line, sizeof line, "frame_seconds %.6f\n", flight.frameSeconds);
  out += line;
  std::size_t samples = std::max(flight.paths[0].size(), flight.paths[1].size());
  for (std::size_t i = 0; i < samples; ++i) {
    out += "p";
    for (const auto& path : flight.paths) {
      if (i < path.size()) {
        std::snprintf(line, sizeof line, " %.3f %.3f %.3f", path[i].x, path[i].y, path[i].z);
        out += line;
      } else {
        out += " -";
      }
    }
    out += "\n";
  }
  return out;
}

std::optional<Flight> ParseFlight(const std::string& text, const std::string& file) {
  Flight flight;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool timed = false;
  std::array<bool, 2> gone = {false, false};
  auto bad = [&](const std::string& why) {
    engine::Log("hint flight " + engine::EscapeForLog(file) + ": line " + std::to_string(number) + " " + why +
                "; no hint for this stage");
    return std::nullopt;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "frame_seconds") {
      if (!ReadNumber(in, flight.frameSeconds) || !(flight.frameSeconds > 0.001f && flight.frameSeconds < 1))
        return bad("has no frame time between 0.001 and 1 s");
      timed = true;
    } else if (word == "p") {
      for (std::size_t b = 0; b < 2; ++b) {
        std::optional<engine::Vector3> p;
        if (!ReadPoint(in, p)) return bad("is not two positions");
        // A ball once gone does not come back.
        if (p && gone[b]) return bad("brings back a ball that was gone");
        if (p)
          flight.paths[b].push_back(*p);
        else
          gone[b] = true;
      }
      if (std::string extra; in >> extra) return bad("is not two positions");
      if (flight.paths[0].size() > kMostSamples) return bad("makes the flight too long");
    } else {
      return bad("is neither a frame time nor a sample");
    }
  }
  if (!timed) return bad("ends without a frame time");
  if (flight.paths[0].empty() && flight.paths[1].empty()) return bad("ends without a sample");
  return flight;
}

std::filesystem::path FlightPath(const std::filesystem::path& assetDir, const std::string& sceneName) {
  return assetDir / "solutions" / (sceneName + ".flight");
}

std::optional<Flight> LoadFlight(const std::filesystem::path& assetDir, const std::string& sceneName) {
  std::filesystem::path path = FlightPath(assetDir, sceneName);
  std::string text, error;
  // A stage without a shipped flight simply has no hint.
  if (!std::filesystem::exists(path)) return std::nullopt;
  if (!engine::ReadFile(path, text, 4u << 20, error)) {
    engine::Log("hint flight " + engine::EscapeForLog(path.string()) + ": cannot be read (" + error +
                "); no hint for this stage");
    return std::nullopt;
  }
  return ParseFlight(text, path.string());
}

void ShowGhosts(engine::Scene& scene, const Flight& flight) {
  engine::Engine& e = engine::Engine::Current();
  for (HintGhost* old : e.FindObjectsOfType<HintGhost>())
    if (old->gameObject().scene() == &scene) e.Destroy(old->gameObject());
  // The balls in file order, as the stage tool recorded them, for their look.
  std::vector<PlayerFire*> balls;
  for (PlayerFire* ball : e.FindObjectsOfType<PlayerFire>())
    if (ball->gameObject().scene() == &scene) balls.push_back(ball);
  for (std::size_t b = 0; b < 2; ++b) {
    if (flight.paths[b].empty()) continue;
    engine::GameObject& go = e.CreateObject("Hint ghost", &scene);
    engine::Vector3 scale{0.86f, 0.86f, 0.86f};
    engine::Color colour{1, 1, 1, 1};
    // Two balls of the stage means the recorded order is theirs; otherwise a plain ghost.
    if (balls.size() == 2) {
      scale = balls[b]->transform().localScale();
      if (auto* mesh = balls[b]->gameObject().GetComponent<engine::MeshRenderer>()) colour = mesh->color;
    }
    go.transform().SetPosition(flight.paths[b].front() + engine::Vector3{0, 0, kInFront});
    go.transform().SetLocalScale(scale);
    auto& mesh = go.AddComponent<engine::MeshRenderer>();
    mesh.shape = engine::MeshShape::Sphere;
    mesh.color = {colour.r, colour.g, colour.b, 0.6f};
    mesh.glow = 0.6f;
    mesh.glowColor = {1, 1, 1, 0.8f};
    auto& trail = go.AddComponent<engine::LineRenderer>();
    trail.startWidth = trail.endWidth = 0.14f;
    trail.startColor = {colour.r, colour.g, colour.b, 0.15f};
    trail.endColor = {colour.r, colour.g, colour.b, 0.7f};
    auto& ghost = go.AddComponent<HintGhost>();
    ghost.path = flight.paths[b];
    ghost.frameSeconds = flight.frameSeconds;
  }
}

int GhostsIn(const engine::Scene& scene) {
  int n = 0;
  for (HintGhost* ghost : engine::Engine::Current().FindObjectsOfType<HintGhost>())
    if (ghost->gameObject().scene() == &scene) ++n;
  return n;
}

}  // namespace hint_ghost

void HintGhost::Start() { trail_ = gameObject().GetComponent<engine::LineRenderer>(); }

void HintGhost::Update() {
  if (path.empty() || ended_) return;
  t_ += engine::time::deltaTime();
  float flown = std::max(0.0f, t_ - leadIn) / frameSeconds;
  auto index = static_cast<std::size_t>(flown);
  const engine::Vector3 front{0, 0, hint_ghost::kInFront};
  if (index + 1 >= path.size()) {
    transform().SetPosition(path.back() + front);
    ended_ = true;
    // The whole line stays a moment, so the eye can follow it back.
    engine::Destroy(gameObject(), 1.2f);
    index = path.size() - 1;
  } else {
    float f = flown - static_cast<float>(index);
    transform().SetPosition(path[index] + (path[index + 1] - path[index]) * f + front);
  }
  if (!trail_) return;
  std::vector<engine::Vector3> flownPoints(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  for (engine::Vector3& p : flownPoints) p = p + front;
  flownPoints.push_back(transform().position());
  trail_->SetPositions(flownPoints);
}
