#include "gameplay/stage_builder.h"

#include <stdexcept>

namespace test {

namespace {

json V(Vector3 v) { return json::array({v.x, v.y, v.z}); }

json Burst(const std::string& name) {
  return {{"name", name}, {"active", false}, {"components", json::array({{{"type", "ParticleBurst"}, {"count", 8}}})}};
}

}  // namespace

StageBuilder::StageBuilder() {
  const std::string e = "@Effects/";
  json effects = json::array();
  for (const char* name : {"Destroy", "Fusion", "Bump", "Broken plain", "Broken stick", "Broken bounce",
                           "Broken one-way", "Broken die", "Broken shrink", "Broken grow"})
    effects.push_back(Burst(name));
  json line = {{"type", "LineRenderer"}};
  scene_ = {{"objects",
             json::array({
                 {{"name", "Main Camera"},
                  {"position", V({0, 0, kCameraZ})},
                  {"components", json::array({{{"type", "Camera"}, {"isMain", true}, {"fieldOfView", 60}},
                                              {{"type", "AudioListener"}}})}},
                 {{"name", "Stage"},
                  {"components",
                   json::array({{{"type", "InGameManager"},
                                 {"g_eff_destroy", e + "Destroy"},
                                 {"g_eff_fusion_result", e + "Fusion"},
                                 {"g_eff_bump", e + "Bump"},
                                 {"g_eff_block_broken_small",
                                  {e + "Broken plain", e + "Broken stick", e + "Broken bounce", e + "Broken one-way"}},
                                 {"g_eff_block_die_bomb_broken", e + "Broken die"},
                                 {"g_eff_block_Sizedown_broken", e + "Broken shrink"},
                                 {"g_eff_block_SizeUp_broken", e + "Broken grow"}},
                                {{"type", "TrajectorySimulation"},
                                 {"lenLimitRate", 10},
                                 {"drawColor", {0.2, 0.4, 0.6, 1}},
                                 {"sightLineArr", {"@Aim lines/Sight 0", "@Aim lines/Sight 1"}},
                                 {"videoSightLineArr", {"@Aim lines/Video 0", "@Aim lines/Video 1"}}}})}},
                 {{"name", "Aim lines"},
                  {"children", json::array({{{"name", "Sight 0"}, {"components", {line}}},
                                            {{"name", "Sight 1"}, {"components", {line}}},
                                            {{"name", "Video 0"}, {"components", {line}}},
                                            {{"name", "Video 1"}, {"components", {line}}}})}},
                 {{"name", "Pieces"}, {"children", json::array()}},
                 {{"name", "Effects"}, {"children", effects}},
             })}};
}

json* StageBuilder::FindObject(json& list, const std::string& name) {
  for (json& o : list) {
    if (o["name"] == name) return &o;
    if (o.contains("children"))
      if (json* found = FindObject(o["children"], name)) return found;
  }
  return nullptr;
}

json& StageBuilder::ObjectOf(const std::string& name) {
  json* o = FindObject(scene_["objects"], name);
  if (!o) throw std::runtime_error("test stage has no object " + name);
  return *o;
}

json& StageBuilder::Component(const std::string& object, const std::string& type) {
  for (json& c : ObjectOf(object)["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("test stage object " + object + " has no " + type);
}

json& StageBuilder::Root(json object) {
  scene_["objects"].push_back(std::move(object));
  return scene_["objects"].back();
}

json& StageBuilder::Ball(const std::string& name, Vector3 position) {
  Root({{"name", name},
        {"position", V(position)},
        {"scale", V({0.86f, 0.86f, 0.86f})},
        {"components", json::array({{{"type", "SphereCollider"}, {"radius", 0.5}},
                                    {{"type", "Rigidbody"}, {"useGravity", false}},
                                    {{"type", "PlayerFire"}, {"g_itemEff", "@" + name + "/Mark"}}})},
        {"children", json::array({{{"name", "Mark"}, {"active", false}}})}});
  return Component(name, "PlayerFire");
}

json& StageBuilder::Wall(const std::string& name, Vector3 position, Vector3 size) {
  json& pieces = ObjectOf("Pieces")["children"];
  pieces.push_back({{"name", name},
                    {"position", V(position)},
                    {"scale", V(size)},
                    {"components", json::array({{{"type", "BoxCollider"}}})}});
  return pieces.back();
}

json& StageBuilder::Piece(const std::string& name, Landmark::TYPE kind, Vector3 position, Vector3 size) {
  Wall(name, position, size)["components"].push_back({{"type", "Landmark"}, {"mTYPE", static_cast<int>(kind)}});
  return Component(name, "Landmark");
}

}  // namespace test
