// Scene files, clones and state dumps all go through the components' Describe(): a reader
// visitor fills fields from JSON, a writer visitor turns them into JSON.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/engine/engine_impl.h"

namespace engine {

using json = nlohmann::json;

namespace {

// Deeper files are refused before they are parsed: reading, copying and freeing a tree
// of JSON go as deep as it does, and a hostile file would run out of stack. The game's
// own scenes nest 18 deep.
constexpr int kMaxNesting = 128;

// True when brackets outside strings nest deeper than `limit` anywhere in `text`.
bool NestsDeeperThan(std::string_view text, int limit) {
  // Counts brackets without parsing, so the check itself uses no recursion. With a limit of 128,
  // the 129th bracket open at once returns true.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character, so an escaped quote does not end the string and expose
      // brackets inside it.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// A JSON number that fits a float without turning infinite (1e39 would).
bool ReadFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Checked as a double, because converting a value beyond float's range is undefined. `out` is
  // written only on success, so a refused number leaves the field as it was.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// A JSON whole number that fits an int: 4294967296 would otherwise wrap to 0.
bool ReadInt(const json& j, int& out) {
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
  } else if (j.is_number_integer()) {
    const std::int64_t v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  } else {
    return false;
  }
  out = static_cast<int>(j.get<std::int64_t>());
  return true;
}

enum class RefStyle { Path, Id };  // "@Root/Child" in files and dumps, {"$id": n} in clones

// Turns one Describe() pass into JSON. The values come by non-const reference because Reader fills
// fields through the same interface; this side only reads them.
class Writer final : public Fields {
 public:
  Writer(json& out, RefStyle style) : out_(out), style_(style) {}

 protected:
  void Int(std::string_view n, int& v) override { Slot(n) = v; }
  void Float(std::string_view n, float& v) override { Slot(n) = v; }
  void Bool(std::string_view n, bool& v) override { Slot(n) = v; }
  void String(std::string_view n, std::string& v) override { Slot(n) = v; }
  void Vec2(std::string_view n, Vector2& v) override { Slot(n) = json::array({v.x, v.y}); }
  void Vec3(std::string_view n, Vector3& v) override { Slot(n) = json::array({v.x, v.y, v.z}); }
  void Colour(std::string_view n, Color& v) override { Slot(n) = json::array({v.r, v.g, v.b, v.a}); }
  void Reference(std::string_view n, RefSlot& slot) override {
    Object* o = slot.read();
    if (!o) {
      Slot(n) = nullptr;
    } else if (style_ == RefStyle::Id) {
      Slot(n) = json{{"$id", o->InstanceId()}};
    } else {
      auto* go = dynamic_cast<GameObject*>(o);
      // An Object that is not a GameObject is taken to be a component. Its path names the owning
      // object only, so which of several components was meant is not kept in this style.
      if (!go) go = &static_cast<Component*>(o)->gameObject();
      Slot(n) = "@" + scene_json::PathOf(*go);
    }
  }
  void Nested(std::string_view n, const std::function<void(Fields&)>& describe) override {
    json sub = json::object();
    Writer w(sub, style_);
    describe(w);
    Slot(n) = std::move(sub);
  }
  void List(std::string_view n, ListSlot& slot) override {
    json arr = json::array();
    for (std::size_t i = 0; i < slot.size(); ++i) {
      json element;
      Writer w(element, style_);
      // The element starts as null and becomes whatever the description writes, since Slot now
      // returns the element itself.
      w.element_ = true;
      slot.element(i, w);
      arr.push_back(std::move(element));
    }
    Slot(n) = std::move(arr);
  }

 private:
  // In a list element the field name is ignored and the value takes the whole slot, so two ints
  // come out as [1, 2] and not as objects with a key. Elsewhere the key is added to the object.
  json& Slot(std::string_view n) { return element_ || n.empty() ? out_ : out_[std::string(n)]; }
  json& out_;
  RefStyle style_;
  bool element_ = false;
};

}  // namespace

// Builds objects from JSON, collecting references until every object exists.
struct SceneBuilder {
  Engine& engine;
  std::string file;
  Scene* scene = nullptr;                            // where "@path" references are looked up
  std::unordered_map<std::uint64_t, Object*> remap;  // clones: original id -> clone
  // The first failure; once set, Reader stops taking in fields and the build unwinds.
  std::string error;
  // In creation order, parents before children, so the front entry is the root of a cloned tree.
  std::vector<GameObject*> built;

  // A reference noted while reading, to be filled in by ResolveRefs. An id of 0 means the lookup
  // goes by path; `where` is kept for the error message.
  struct PendingRef {
    Fields::RefSlot slot;
    std::string path;      // "@..." without the @, or empty
    std::uint64_t id = 0;  // for clones
    std::string where;
  };
  std::vector<PendingRef> refs;

  // Keeps the first message, since later ones may only follow from it, and returns false so
  // callers can return its result directly.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + ": " + what;
    return false;
  }

  GameObject& NewObject(const std::string& name, Transform* parent, Scene* rootScene) {
    // A child is given no scene, because GameObject::scene() asks the root for it.
    GameObject& go = engine.NewObject(name, parent ? nullptr : rootScene, true);
    if (parent) {
      // Both directions of the link are set by hand and must agree: the child's parent_ and the
      // parent's children_.
      go.transform_->parent_ = parent;
      parent->children_.push_back(go.transform_);
    }
    built.push_back(&go);
    return go;
  }

  bool ReadObject(const json& j, Transform* parent, const std::string& where);
  bool ReadComponent(GameObject& go, const json& j, const std::string& where);
  void CloneObject(const GameObject& original, Transform* parent, Scene* rootScene);
  bool ResolveRefs();
};

namespace {

class Reader final : public Fields {
 public:
  Reader(SceneBuilder& b, const json& obj, std::string where) : b_(b), obj_(&obj), where_(std::move(where)) {}
  // Makes a reader whose value is the element itself, so field names are not looked up in it.
  static Reader ForElement(SceneBuilder& b, const json& value, std::string where) {
    Reader r(b, value, std::move(where));
    r.element_ = true;
    return r;
  }

  // Every key of the object was a described field (besides those in `allowed`).
  bool CheckUnknown(std::initializer_list<std::string_view> allowed) {
    if (!obj_->is_object()) return true;
    // Call this after Describe, which fills seen_. After an error Value no longer adds names, so a
    // known key can look unknown here, but Fail keeps the earlier message.
    for (auto& [key, value] : obj_->items()) {
      if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
      if (std::find(seen_.begin(), seen_.end(), key) == seen_.end())
        return b_.Fail(where_, "unknown field \"" + key + "\"");
    }
    return true;
  }

 protected:
  void Int(std::string_view n, int& v) override {
    if (const json* j = Value(n)) {
      if (!ReadInt(*j, v))
        Wrong(n, j->is_number_integer() ? "a whole number from -2147483648 to 2147483647" : "a whole number");
    }
  }
  void Float(std::string_view n, float& v) override {
    if (const json* j = Value(n)) {
      if (!ReadFloat(*j, v)) Wrong(n, "a finite number");
    }
  }
  void Bool(std::string_view n, bool& v) override {
    if (const json* j = Value(n)) {
      if (j->is_boolean()) {
        v = j->get<bool>();
      } else {
        Wrong(n, "true or false");
      }
    }
  }
  void String(std::string_view n, std::string& v) override {
    if (const json* j = Value(n)) {
      if (j->is_string()) {
        v = j->get<std::string>();
      } else {
        Wrong(n, "a text");
      }
    }
  }
  void Vec2(std::string_view n, Vector2& v) override {
    float f[2];
    if (Numbers(n, f, 2, 2)) v = {f[0], f[1]};
  }
  void Vec3(std::string_view n, Vector3& v) override {
    float f[3];
    if (Numbers(n, f, 3, 3)) v = {f[0], f[1], f[2]};
  }
  void Colour(std::string_view n, Color& v) override {
    float f[4] = {1, 1, 1, 1};
    if (Numbers(n, f, 3, 4)) v = {f[0], f[1], f[2], f[3]};
  }
  void Reference(std::string_view n, RefSlot& slot) override {
    const json* j = Value(n);
    if (!j) return;
    std::string where = Where(n);
    if (j->is_null()) {
      slot.write(nullptr);
    } else if (j->is_string() && j->get<std::string>().starts_with("@")) {
      b_.refs.push_back({slot, j->get<std::string>().substr(1), 0, where});
    } else if (j->is_object() && j->contains("$id") && (*j)["$id"].is_number_unsigned()) {
      b_.refs.push_back({slot, {}, (*j)["$id"].get<std::uint64_t>(), where});
    } else {
      Wrong(n, "a reference \"@Path/To/Object\" or null");
    }
  }
  void Nested(std::string_view n, const std::function<void(Fields&)>& describe) override {
    const json* j = Value(n);
    if (!j) return;
    if (!j->is_object()) return Wrong(n, "an object { ... }");
    Reader r(b_, *j, Where(n));
    describe(r);
    r.CheckUnknown({});
  }
  void List(std::string_view n, ListSlot& slot) override {
    const json* j = Value(n);
    if (!j) return;
    if (!j->is_array()) return Wrong(n, "a list [ ... ]");
    slot.resize(j->size());
    for (std::size_t i = 0; i < j->size(); ++i) {
      Reader r = ForElement(b_, (*j)[i], Where(n) + "[" + std::to_string(i) + "]");
      slot.element(i, r);
    }
  }

 private:
  const json* Value(std::string_view n) {
    if (!b_.error.empty()) return nullptr;  // the first problem is the one reported
    if (element_) return obj_;
    // Noted even if the key is absent.
    seen_.emplace_back(n);
    auto it = obj_->find(std::string(n));
    return it == obj_->end() ? nullptr : &*it;
  }
  // Builds the place named in messages: field "title" of "objects/Canvas UIMain" gives
  // "objects/Canvas UIMain.title", and its third list element adds "[2]".
  std::string Where(std::string_view n) const { return element_ || n.empty() ? where_ : where_ + "." + std::string(n); }
  void Wrong(std::string_view n, const std::string& expected) { b_.Fail(Where(n), "expected " + expected); }
  // `out` must have room for `max` floats; the size check before the loop keeps writes within
  // that. When a later number is bad, earlier ones have already been written, so callers use `out`
  // only on true.
  bool Numbers(std::string_view n, float* out, std::size_t min, std::size_t max) {
    const json* j = Value(n);
    if (!j) return false;
    bool ok = j->is_array() && j->size() >= min && j->size() <= max;
    for (std::size_t i = 0; ok && i < j->size(); ++i) {
      ok = ReadFloat((*j)[i], out[i]);
    }
    if (!ok)
      Wrong(n, min == max ? "a list of " + std::to_string(min) + " finite numbers"
                          : "a list of " + std::to_string(min) + " to " + std::to_string(max) + " finite numbers");
    return ok;
  }

  // The builder and the JSON value are borrowed and must outlive the reader.
  SceneBuilder& b_;
  const json* obj_;
  std::string where_;
  bool element_ = false;
  std::vector<std::string> seen_;
};

}  // namespace

bool SceneBuilder::ReadComponent(GameObject& go, const json& j, const std::string& where) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
    return Fail(where, "a component needs a \"type\"");
  std::string typeName = j["type"].get<std::string>();
  std::string here = where + " " + typeName;
  const ComponentType* type = ComponentRegistry::Get().Find(typeName);
  if (!type) return Fail(here, "unknown component type");
  Component* target;
  // The object already has a plain transform, so an entry of that type fills it in place. A
  // subclass goes through AddComponent, which swaps it in and carries over the pose and children.
  if (type->type == typeid(Transform)) {
    target = &go.transform();
  } else {
    target = &go.AddComponent(type->make());
  }
  Reader r(*this, j, here);
  target->Describe(r);
  // CheckUnknown can pass although Describe recorded a wrong value, so the error is tested as
  // well.
  return r.CheckUnknown({"type"}) && error.empty();
}

bool SceneBuilder::ReadObject(const json& j, Transform* parent, const std::string& where) {
  if (!j.is_object()) return Fail(where, "an object must be { ... }");
  for (auto& [key, value] : j.items()) {
    static constexpr std::string_view kKeys[] = {"name",  "active", "layer",      "position",
                                                 "euler", "scale",  "components", "children"};
    if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
      return Fail(where, "unknown key \"" + key + "\"");
  }
  std::string name = "GameObject";
  if (j.contains("name")) {
    if (!j["name"].is_string()) return Fail(where, "\"name\" must be a text");
    name = j["name"].get<std::string>();
  }
  std::string here = where + "/" + name;
  GameObject& go = NewObject(name, parent, scene);
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) return Fail(here, "\"active\" must be true or false");
    go.activeSelf_ = j["active"].get<bool>();
  }
  if (j.contains("layer")) {
    const json& l = j["layer"];
    int layer = -1;  // refused below unless a layer name or a whole number that fits
    if (l.is_string()) {
      layer = layers::NameToLayer(l.get<std::string>());
    } else {
      ReadInt(l, layer);
    }
    if (layer < 0 || layer > 31) return Fail(here, "\"layer\" must be 0..31 or a layer name");
    go.layer_ = layer;
  }
  // The plain transform's fields may stand on the object itself.
  json pose = json::object();
  for (const char* key : {"position", "euler", "scale"})
    if (j.contains(key)) pose[key] = j[key];
  Reader poseReader(*this, pose, here);
  go.transform().Transform::Describe(poseReader);
  if (!error.empty()) return false;
  if (j.contains("components")) {
    if (!j["components"].is_array()) return Fail(here, "\"components\" must be a list");
    for (const json& c : j["components"])
      if (!ReadComponent(go, c, here)) return false;
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) return Fail(here, "\"children\" must be a list");
    for (const json& c : j["children"])
      if (!ReadObject(c, &go.transform(), here)) return false;
  }
  return true;
}

bool SceneBuilder::ResolveRefs() {
  // Runs once all objects exist, so a reference may point forward in the file or to a sibling
  // cloned later. It stops at the first failure, leaving the references after it unwritten.
  for (PendingRef& r : refs) {
    Object* target = nullptr;
    if (r.id) {
      // The map of clones is asked first, so a reference within the copied tree leads to the copy.
      // An id found in neither map leaves the target null, and null is written.
      auto it = remap.find(r.id);
      if (it != remap.end()) {
        target = it->second;
      } else if (auto live = engine.impl_->live.find(r.id); live != engine.impl_->live.end()) {
        target = live->second;  // outside the cloned tree: the original
      }
    } else {
      target = scene ? scene->Find(r.path) : nullptr;
      if (!target) return Fail(r.where, "no object at \"@" + r.path + "\"");
    }
    if (target) {
      auto* go = dynamic_cast<GameObject*>(target);
      // Fits the target to the field: a component gives its object where an object is wanted, and
      // an object gives its first matching component where a component is wanted. A component
      // found by id for a component field passes unchanged, so a clone keeps the exact one.
      if (r.slot.wantsGameObject && !go) target = &static_cast<Component*>(target)->gameObject();
      if (!r.slot.wantsGameObject && go) {
        target = r.slot.pick(*go);
        if (!target) return Fail(r.where, "\"@" + r.path + "\" has no component of the field's type");
      }
    }
    if (!r.slot.write(target)) return Fail(r.where, "the referenced object is of the wrong type");
  }
  return true;
}

void SceneBuilder::CloneObject(const GameObject& original, Transform* parent, Scene* rootScene) {
  GameObject& go = NewObject(original.name(), parent, rootScene);
  go.activeSelf_ = original.activeSelf();
  go.layer_ = original.layer();
  remap[original.InstanceId()] = &go;
  for (auto& c : original.components()) {
    if (c->DestroyRequested()) continue;
    const Component& component = *c;
    const ComponentType* type = ComponentRegistry::Get().Find(typeid(component));
    if (!type) {
      Log("Instantiate: " + EscapeForLog(original.name()) +
          " has a component of an unregistered type; it is not cloned");
      continue;
    }
    Component* target = type->type == typeid(Transform) ? &go.transform() : &go.AddComponent(type->make());
    json fields = json::object();
    Writer w(fields, RefStyle::Id);
    c->Describe(w);
    Reader r(*this, fields, "clone of " + original.name());
    target->Describe(r);
    remap[c->InstanceId()] = target;
  }
  for (Transform* child : original.transform().children())
    if (!child->gameObject().DestroyRequested()) CloneObject(child->gameObject(), &go.transform(), rootScene);
}

namespace scene_json {

// Returns false after one log line when the text is refused. Even then `built` receives the
// objects made so far, which still exist and are the caller's to deal with.
bool Build(Engine& engine, Scene& scene, const std::string& text, const std::string& file,
           std::vector<GameObject*>& built) {
  SceneBuilder b{engine, file, &scene, {}, {}, {}, {}};
  const bool tooDeep = NestsDeeperThan(text, kMaxNesting);
  // With exceptions turned off, bad JSON comes back as a discarded value, which is tested below.
  json j = tooDeep ? json() : json::parse(text, nullptr, false);
  bool ok;
  if (tooDeep) {
    ok = b.Fail("", "nested deeper than " + std::to_string(kMaxNesting) + " levels");
  } else if (j.is_discarded()) {
    ok = b.Fail("", "not valid JSON");
  } else if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    ok = b.Fail("", "a scene file needs \"objects\": [ ... ]");
  } else {
    ok = true;
    // Stops at the first root that fails; references are resolved only if every root was read.
    for (const json& o : j["objects"])
      if (!(ok = b.ReadObject(o, nullptr, "objects"))) break;
    ok = ok && b.ResolveRefs();
  }
  built = std::move(b.built);
  // The reason quotes the file (keys, names, paths): escaped, so a file cannot forge log lines.
  if (!ok) Log("scene " + scene.name() + " refused: " + file + ": " + EscapeForLog(b.error));
  return ok;
}

GameObject& CloneTree(Engine& engine, const GameObject& original, Transform* parent, Scene* scene) {
  SceneBuilder b{engine, "", nullptr, {}, {}, {}, {}};
  b.CloneObject(original, parent, scene);
  // A failed reference is logged, but the clone is still returned.
  if (!b.ResolveRefs()) Log("Instantiate: " + EscapeForLog(original.name()) + ": " + EscapeForLog(b.error));
  return *b.built.front();
}

std::string PathOf(const GameObject& go) {
  std::string path = go.name();
  // Walks up and puts each parent's name in front: "C", then "B/C", then "A/B/C". Siblings with
  // equal names give equal paths.
  for (Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
  return path;
}

namespace {

json DumpObject(const GameObject& go) {
  json o = {{"name", go.name()}, {"active", go.activeSelf()}, {"layer", go.layer()}};
  Transform& t = go.transform();
  json components = json::array();
  for (auto& c : go.components()) {
    json fields = json::object();
    Writer w(fields, RefStyle::Path);
    c->Describe(w);
    // The exact type is compared, so a Transform subclass is listed under "components" with its
    // type, the way a scene file states it.
    if (c.get() == &t && typeid(t) == typeid(Transform)) {
      o.update(fields);  // a plain transform's fields stand on the object
      continue;
    }
    // An unregistered type is still dumped, with "?" as its type.
    json entry = {{"type", c->TypeName()}};
    entry.update(fields);
    components.push_back(std::move(entry));
  }
  if (!components.empty()) o["components"] = std::move(components);
  json children = json::array();
  for (Transform* c : t.children()) children.push_back(DumpObject(c->gameObject()));
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

}  // namespace

std::string Dump(const Engine& engine) {
  json scenes = json::array();
  for (auto& s : engine.scenes()) {
    // Scenes that are not loaded are left out of the dump.
    if (!s->isLoaded()) continue;
    json objects = json::array();
    for (GameObject* root : s->roots()) objects.push_back(DumpObject(*root));
    scenes.push_back({{"name", s->name()}, {"objects", std::move(objects)}});
  }
  json out = {{"frame", engine.frameCount()}, {"time", engine.time()}, {"scenes", std::move(scenes)}};
  return out.dump(1);
}

}  // namespace scene_json
}  // namespace engine
