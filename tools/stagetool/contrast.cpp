#include "contrast.h"

#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "common/stages.h"
#include "platform/camera.h"
#include "shot.h"
#include "stage_names.h"

namespace stagetool {

namespace {

using engine::Matrix4;
using engine::Quaternion;
using engine::Vector3;

// Fewer pixels than this say nothing about a shape (it is off the screen or edge-on).
constexpr int kFewestPixels = 12;
// The outline band: a plate's rim width, narrowed on a thin face as the rim is.
constexpr float kBand = 0.12f, kBandOfThinFace = 0.3f;

Vector3 ReadVector(const nlohmann::json& o, const char* key, Vector3 fallback) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

const nlohmann::json* FindComponent(const nlohmann::json& o, const char* type) {
  if (const auto it = o.find("components"); it != o.end() && it->is_array())
    for (const auto& c : *it)
      if (c.value("type", "") == type) return &c;
  return nullptr;
}

// An object of the dump placed in the world.
struct Placed {
  const nlohmann::json* object;
  Matrix4 world;
  Quaternion rotation;
  std::string name, kind;
};

// Every active object of the scene with its world matrix; kind and name come from the
// nearest piece (or ball) it belongs to.
std::vector<Placed> PlaceObjects(const nlohmann::json& objects) {
  std::vector<Placed> out;
  std::function<void(const nlohmann::json&, const Matrix4&, Quaternion, const std::string&, const std::string&)> visit =
      [&](const nlohmann::json& o, const Matrix4& parent, Quaternion parentRotation, const std::string& owner,
          const std::string& ownerKind) {
        if (!o.is_object() || !o.value("active", true)) return;
        const Quaternion local = Quaternion::Euler(ReadVector(o, "euler", {0, 0, 0}));
        const Matrix4 world =
            parent * Matrix4::TRS(ReadVector(o, "position", {0, 0, 0}), local, ReadVector(o, "scale", {1, 1, 1}));
        const Quaternion rotation = parentRotation * local;
        const std::string name = o.value("name", "");
        std::string kind = ownerKind, shown = owner.empty() ? name : owner + "/" + name;
        std::string childOwner = owner;
        if (const nlohmann::json* piece = FindComponent(o, "Landmark")) {
          kind = KindName(piece->value("mTYPE", 0));
          shown = name;
          childOwner = name;
        } else if (FindComponent(o, "PlayerFire")) {
          kind = "ball";
          shown = name;
          childOwner = name;
        }
        out.push_back({&o, world, rotation, shown, kind.empty() ? "shape" : kind});
        if (const auto it = o.find("children"); it != o.end() && it->is_array())
          for (const auto& child : *it) visit(child, world, rotation, childOwner, kind);
      };
  for (const auto& o : objects) visit(o, Matrix4{}, Quaternion::Identity(), "", "");
  return out;
}

struct View {
  Matrix4 viewProjection;
  float focal = 1;  // the projection's y scale
  Vector3 position, forward;
  int width = 0, height = 0;

  // Pixels from the top-left corner; nullopt behind the camera.
  std::optional<Vector3> Project(Vector3 world) const {
    const float depth = math::Dot(world - position, forward);
    if (depth <= 0) return std::nullopt;
    const Vector3 ndc = viewProjection.MultiplyPoint(world);
    return Vector3{(ndc.x + 1) * 0.5f * width, (1 - ndc.y) * 0.5f * height, depth};
  }
};

// The pixels (index into the shot) a shape is judged by.
std::vector<std::size_t> BandPixels(const Placed& p, const nlohmann::json& mesh, const View& view) {
  std::vector<std::size_t> pixels;
  const int shape = mesh.value("shape", 0);
  const Vector3 scale{Vector3{p.world.m[0], p.world.m[1], p.world.m[2]}.Magnitude(),
                      Vector3{p.world.m[4], p.world.m[5], p.world.m[6]}.Magnitude(),
                      Vector3{p.world.m[8], p.world.m[9], p.world.m[10]}.Magnitude()};
  const bool disc = shape == 1 && std::fabs(scale.x - scale.y) <= 0.01f * scale.x &&
                    std::fabs(scale.x - scale.z) <= 0.01f * scale.x && scale.x > 1e-6f;
  if (disc) {
    // Drawn as a disc facing the viewer, sized from its distance alone; a size pickup as a
    // gem on its corner inside that disc.
    const int cue = mesh.value("cue", 0);
    const bool gem = cue == 8 || cue == 9;
    const Vector3 centre = p.world.MultiplyPoint({0, 0, 0});
    const auto at = view.Project(centre);
    if (!at) return pixels;
    const float radius = 0.5f * scale.x * view.focal / at->z * 0.5f * view.height;
    for (int y = std::max(0, static_cast<int>(at->y - radius)); y <= std::min(view.height - 1, int(at->y + radius));
         ++y)
      for (int x = std::max(0, static_cast<int>(at->x - radius)); x <= std::min(view.width - 1, int(at->x + radius));
           ++x)
        if ((gem ? std::fabs(x + 0.5f - at->x) + std::fabs(y + 0.5f - at->y)
                 : std::hypot(x + 0.5f - at->x, y + 0.5f - at->y)) < radius)
          pixels.push_back(static_cast<std::size_t>(y) * view.width + x);
    return pixels;
  }
  // The face towards the viewer: a plate lies at the far face of its box, and stands out by
  // its rim; a solid shape by its whole lit face.
  const bool flat = mesh.value("flat", false);
  const float z = flat ? 0.5f : -0.5f, hy = shape == 2 ? 1.0f : 0.5f;
  const Vector3 local[4] = {{-0.5f, -hy, z}, {0.5f, -hy, z}, {0.5f, hy, z}, {-0.5f, hy, z}};
  Vector3 world[4], screen[4];
  for (int i = 0; i < 4; ++i) {
    world[i] = p.world.MultiplyPoint(local[i]);
    const auto s = view.Project(world[i]);
    if (!s) return pixels;
    screen[i] = *s;
  }
  const float halfX = (world[1] - world[0]).Magnitude() * 0.5f, halfY = (world[3] - world[0]).Magnitude() * 0.5f;
  const float band = std::min(kBand, kBandOfThinFace * std::min(halfX, halfY));
  auto perUnit = [&](int a, int b) {
    const float length = (world[b] - world[a]).Magnitude();
    return length > 1e-6f ? (screen[b] - screen[a]).Magnitude() / length : 0.0f;
  };
  const float bandPixels = std::max(1.0f, band * 0.5f * (perUnit(0, 1) + perUnit(0, 3)));
  // Signed distance to each edge; the winding decides which side is inside.
  float area = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector3 a = screen[i], b = screen[(i + 1) % 4];
    area += a.x * b.y - b.x * a.y;
  }
  if (std::fabs(area) < 1) return pixels;  // edge-on
  const float winding = area > 0 ? 1.0f : -1.0f;
  float minX = screen[0].x, maxX = minX, minY = screen[0].y, maxY = minY;
  for (const Vector3& s : screen)
    minX = std::min(minX, s.x), maxX = std::max(maxX, s.x), minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
  for (int y = std::max(0, static_cast<int>(minY)); y <= std::min(view.height - 1, static_cast<int>(maxY)); ++y)
    for (int x = std::max(0, static_cast<int>(minX)); x <= std::min(view.width - 1, static_cast<int>(maxX)); ++x) {
      float nearest = 1e9f;
      for (int i = 0; i < 4; ++i) {
        const Vector3 a = screen[i], b = screen[(i + 1) % 4];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 1e-6f) continue;
        const float d = winding * ((b.x - a.x) * (y + 0.5f - a.y) - (b.y - a.y) * (x + 0.5f - a.x)) / length;
        nearest = std::min(nearest, d);
      }
      if (nearest >= 0 && (!flat || nearest < bandPixels))
        pixels.push_back(static_cast<std::size_t>(y) * view.width + x);
    }
  return pixels;
}

std::optional<Picture> LoadPicture(const std::string& png) {
  int w = 0, h = 0, channels = 0;
  std::uint8_t* data = stbi_load(png.c_str(), &w, &h, &channels, 3);
  if (!data) return std::nullopt;
  Picture p{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 3)};
  stbi_image_free(data);
  return p;
}

struct StageResult {
  std::vector<ShapeContrast> shapes;
  std::string error;
};

StageResult MeasureStage(int stage, const std::string& assetDir, const std::string& backdropAssets,
                         const std::filesystem::path& scratch) {
  const std::string base = (scratch / std::to_string(stage)).string();
  const std::string seenPng = base + "-seen.png", backdropPng = base + "-backdrop.png", dumpJson = base + ".json";
  StageResult r;
  if (TakeShot(stage, assetDir, seenPng, kContrastWidth, kContrastHeight, dumpJson) != 0 ||
      TakeShot(stage, backdropAssets, backdropPng, kContrastWidth, kContrastHeight, "") != 0) {
    r.error = "the game did not take its shots";
    return r;
  }
  const auto seen = LoadPicture(seenPng), backdrop = LoadPicture(backdropPng);
  std::ifstream in(dumpJson);
  const nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
  if (!seen || !backdrop || dump.is_discarded()) {
    r.error = "the shots or the state dump cannot be read";
    return r;
  }
  r.shapes = MeasureContrast(dump, stages::SceneName(stage), *seen, *backdrop, r.error);
  return r;
}

}  // namespace

double Luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto linear = [](std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

std::vector<ShapeContrast> MeasureContrast(const nlohmann::json& dump, const std::string& sceneName,
                                           const Picture& seen, const Picture& backdrop, std::string& error) {
  std::vector<ShapeContrast> out;
  const nlohmann::json* objects = nullptr;
  if (const auto scenes = dump.find("scenes"); scenes != dump.end() && scenes->is_array())
    for (const auto& scene : *scenes)
      if (scene.value("name", "") == sceneName && scene.contains("objects")) objects = &scene["objects"];
  if (!objects) {
    error = "the state dump has no scene " + sceneName;
    return out;
  }
  if (seen.width != backdrop.width || seen.height != backdrop.height || seen.width <= 0 || seen.height <= 0 ||
      seen.rgb.size() != static_cast<std::size_t>(seen.width) * seen.height * 3 ||
      backdrop.rgb.size() != seen.rgb.size()) {
    error = "the two shots differ in size";
    return out;
  }
  const std::vector<Placed> placed = PlaceObjects(*objects);
  View view;
  view.width = seen.width;
  view.height = seen.height;
  const Placed* eye = nullptr;
  for (const Placed& p : placed)
    if (FindComponent(*p.object, "Camera")) {
      eye = &p;
      break;
    }
  if (!eye) {
    error = "the scene " + sceneName + " has no camera";
    return out;
  }
  const nlohmann::json& camera = *FindComponent(*eye->object, "Camera");
  // Stage cameras are held at 16:9 whatever the window.
  const Matrix4 projection =
      Matrix4::Perspective(camera.value("fieldOfView", 60.0f), 16.0f / 9, camera.value("nearClipPlane", 0.3f),
                           camera.value("farClipPlane", 1000.0f));
  view.position = eye->world.MultiplyPoint({0, 0, 0});
  view.forward = eye->rotation * Vector3{0, 0, 1};
  const Quaternion toCamera = eye->rotation.Inverse();
  view.viewProjection = projection * Matrix4::Pose(toCamera * (view.position * -1.0f), toCamera);
  view.focal = projection.at(1, 1);
  for (const Placed& p : placed) {
    const nlohmann::json* mesh = FindComponent(*p.object, "MeshRenderer");
    if (!mesh) continue;
    const auto color = mesh->find("color");
    if (color != mesh->end() && color->is_array() && color->size() == 4 && (*color)[3].get<float>() < 1) continue;
    const std::vector<std::size_t> pixels = BandPixels(p, *mesh, view);
    if (static_cast<int>(pixels.size()) < kFewestPixels) continue;
    std::vector<double> ratios;
    ratios.reserve(pixels.size());
    for (std::size_t i : pixels) {
      const std::uint8_t *a = &seen.rgb[i * 3], *b = &backdrop.rgb[i * 3];
      ratios.push_back(ContrastRatio(Luminance(a[0], a[1], a[2]), Luminance(b[0], b[1], b[2])));
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    out.push_back({p.name, p.kind, ratios[ratios.size() / 2], static_cast<int>(pixels.size())});
  }
  return out;
}

nlohmann::json WithoutShapes(nlohmann::json stage) {
  std::function<void(nlohmann::json&)> visit = [&](nlohmann::json& o) {
    if (!o.is_object()) return;
    if (FindComponent(o, "MeshRenderer")) {
      o["active"] = false;
      return;
    }
    if (const auto it = o.find("children"); it != o.end() && it->is_array())
      for (auto& child : *it) visit(child);
  };
  if (const auto it = stage.find("objects"); it != stage.end() && it->is_array())
    for (auto& o : *it) visit(o);
  return stage;
}

int RunContrast(const std::vector<int>& stageList, const std::string& assetDir, double floor, int workers) {
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("stagetool-contrast-" + std::to_string(getpid()));
  const fs::path backdropAssets = scratch / "assets";
  std::error_code ec;
  fs::create_directories(backdropAssets / "stages", ec);
  // The backdrop's assets: the same folder, with every stage's shapes switched off.
  for (const auto& entry : fs::directory_iterator(assetDir, ec))
    if (entry.path().filename() != "stages")
      fs::create_directory_symlink(fs::absolute(entry.path()), backdropAssets / entry.path().filename(), ec);
  for (int stage : stageList) {
    std::ifstream in(StagePath(assetDir, stage));
    const nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
    std::ofstream out(StagePath(backdropAssets.string(), stage));
    if (!file.is_discarded()) out << WithoutShapes(file).dump();
  }
  std::vector<StageResult> results(stageList.size());
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> shooters;
    for (int i = 0; i < std::max(1, workers); ++i)
      shooters.emplace_back([&] {
        for (std::size_t k; (k = next++) < stageList.size();)
          results[k] = MeasureStage(stageList[k], assetDir, backdropAssets.string(), scratch);
      });
  }
  fs::remove_all(scratch, ec);
  int status = 0;
  for (std::size_t k = 0; k < stageList.size(); ++k) {
    const std::string name = stages::SceneName(stageList[k]);
    const StageResult& r = results[k];
    if (!r.error.empty() || r.shapes.empty()) {
      std::printf("%s: %s\n", name.c_str(), r.error.empty() ? "no shape on the screen" : r.error.c_str());
      status = 1;
      continue;
    }
    const auto lowest =
        std::min_element(r.shapes.begin(), r.shapes.end(),
                         [](const ShapeContrast& a, const ShapeContrast& b) { return a.ratio < b.ratio; });
    std::printf("%s: lowest %.2f:1 (%s, %s)\n", name.c_str(), lowest->ratio, lowest->name.c_str(),
                lowest->kind.c_str());
    for (const ShapeContrast& s : r.shapes)
      if (s.ratio < floor) {
        std::printf("  below %.1f:1: %s (%s) %.2f:1 over %d pixels\n", floor, s.name.c_str(), s.kind.c_str(), s.ratio,
                    s.pixels);
        status = 1;
      }
  }
  return status;
}

}  // namespace stagetool
