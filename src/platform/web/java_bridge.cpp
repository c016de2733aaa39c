// The Java bridge in the browser: a page has no Java machine, so the Java side is
// JavaScript (platform/web/java/: the bridge's classes and the Vexa SDK's stand-in, packed
// into the page ahead of the game). Values cross as JSON (java/bridge.js says how); a
// handle holds its object's number on the JavaScript side and lets it go when the last copy
// goes. Everything runs on the page's thread: the SDK's reports come from its timers.
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/engine.h"
#include "platform/javabridge.h"

// clang-format off
EM_JS(char*, twinorbs_java_answer, (int what, int target, const char* name, const char* args), {
  const java = Module.twinorbsJava;
  const text = UTF8ToString(name);
  const answer = what === 0 ? java.findClass(text)
               : what === 1 ? java.call(target, text, UTF8ToString(args))
               : what === 2 ? java.read(target, text)
               : what === 3 ? java.makeProxy(text, target)
               : JSON.stringify({value : java.className(target)});
  const size = lengthBytesUTF8(answer) + 1;
  const out = _malloc(size);
  stringToUTF8(answer, out, size);
  return out;
});

EM_JS(int, twinorbs_java_same, (int a, int b), { return Module.twinorbsJava.same(a, b) ? 1 : 0; });

EM_JS(void, twinorbs_java_release, (int n), { Module.twinorbsJava.release(n); });
// clang-format on

namespace engine::java {

struct Handle {
  explicit Handle(int n) : number(n) {}
  ~Handle() { twinorbs_java_release(number); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  const int number;
};

namespace {

using nlohmann::json;

enum class Ask { FindClass = 0, Call = 1, Read = 2, MakeProxy = 3, ClassName = 4 };

// The JavaScript side's answer: {"value": V} or {"error": "why"}.
json Answer(Ask what, int target, std::string_view name, const std::string& args = "[]") {
  char* text = twinorbs_java_answer(static_cast<int>(what), target, std::string(name).c_str(), args.c_str());
  json answer = json::parse(text, nullptr, false);
  std::free(text);
  return answer;
}

json Encode(const Value& v) {
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* a = std::get_if<StringArray>(&v)) return *a;
  if (const auto* o = std::get_if<Object>(&v)) return o->IsNull() ? json(nullptr) : json{{"o", o->handle()->number}};
  return nullptr;
}

// Any value JavaScript sent, whatever its kind.
Value Decode(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<std::int32_t>();
  if (j.is_string()) return j.get<std::string>();
  if (j.is_array()) {
    StringArray list;
    for (const json& s : j)
      if (s.is_string()) list.push_back(s.get<std::string>());
    return list;
  }
  if (j.is_object() && j.contains("o") && j["o"].is_number_integer())
    return Object(std::make_shared<Handle>(j["o"].get<int>()));
  return std::monostate{};
}

// The value as the kind asked for; none, with one log line, when it is another kind.
std::optional<Value> AsKind(const json& j, Kind kind, std::string_view what) {
  const bool fits = kind == Kind::Void || (kind == Kind::Bool && j.is_boolean()) ||
                    (kind == Kind::Int && j.is_number_integer()) ||
                    (kind == Kind::String && (j.is_string() || j.is_null())) ||
                    (kind == Kind::StringArray && (j.is_array() || j.is_null())) ||
                    (kind == Kind::Object && (j.is_object() || j.is_null()));
  if (!fits) {
    Log("Java: " + EscapeForLog(what) + " gave " + std::string(j.type_name()) + ", not the kind asked for");
    if (j.is_object()) Decode(j);  // lets the object go
    return std::nullopt;
  }
  if (kind == Kind::Void) {
    Decode(j);
    return Value{};
  }
  if (j.is_null() && kind == Kind::String) return std::string();
  if (j.is_null() && kind == Kind::StringArray) return StringArray{};
  if (j.is_null()) return Object{};
  return Decode(j);
}

std::optional<Value> Outcome(const json& answer, Kind kind, std::string_view what) {
  if (!answer.is_object() || !answer.contains("value")) {
    const std::string why = answer.is_object() && answer.contains("error") && answer["error"].is_string()
                                ? answer["error"].get<std::string>()
                                : "no answer";
    Log("Java: " + EscapeForLog(what) + ": " + EscapeForLog(why));
    return std::nullopt;
  }
  return AsKind(answer["value"], kind, what);
}

std::string EncodeArgs(const std::vector<Value>& args) {
  json list = json::array();
  for (const Value& v : args) list.push_back(Encode(v));
  return list.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The C++ side of every proxy JavaScript holds, by number.
struct Proxies {
  std::mutex mutex;
  std::map<int, std::shared_ptr<ProxyHandler>> handlers;
  int next = 1;
};

Proxies& TheProxies() {
  static Proxies proxies;
  return proxies;
}

}  // namespace

void Configure(Settings) {}

bool Available() { return true; }

StartCost LastStartCost() { return {}; }

bool Object::Is(const Object& other) const {
  if (IsNull() || other.IsNull()) return IsNull() == other.IsNull();
  return twinorbs_java_same(handle_->number, other.handle_->number) != 0;
}

std::string Object::ClassName() const {
  if (IsNull()) return "";
  const json answer = Answer(Ask::ClassName, handle_->number, "");
  return answer.value("value", "");
}

std::optional<Value> Object::Invoke(std::string_view method, Kind result, std::vector<Value> args) const {
  if (IsNull()) {
    Log("Java: " + EscapeForLog(method) + " called on null");
    return std::nullopt;
  }
  return Outcome(Answer(Ask::Call, handle_->number, method, EncodeArgs(args)), result, method);
}

std::optional<Class> Class::Find(std::string_view dottedName) {
  const std::optional<Value> found = Outcome(Answer(Ask::FindClass, 0, dottedName), Kind::Object, dottedName);
  if (!found) return std::nullopt;
  return Class(std::get<Object>(*found), std::string(dottedName));
}

std::optional<Value> Class::InvokeStatic(std::string_view method, Kind result, std::vector<Value> args) const {
  return class_.Invoke(method, result, std::move(args));
}

std::optional<Value> Class::ReadStatic(std::string_view field, Kind kind) const {
  return Outcome(Answer(Ask::Read, class_.handle()->number, field), kind, field);
}

std::optional<Object> MakeProxy(std::string_view interfaceName, std::shared_ptr<ProxyHandler> handler) {
  Proxies& proxies = TheProxies();
  int number;
  {
    std::lock_guard lock(proxies.mutex);
    number = proxies.next++;
    proxies.handlers[number] = std::move(handler);
  }
  const std::optional<Value> made = Outcome(Answer(Ask::MakeProxy, number, interfaceName), Kind::Object, interfaceName);
  if (!made) {
    std::lock_guard lock(proxies.mutex);
    proxies.handlers.erase(number);
    return std::nullopt;
  }
  return std::get<Object>(*made);
}

}  // namespace engine::java

// A call JavaScript makes on proxy `proxy`: the handler's answer as JSON, valid until the
// next call. An exception thrown by the handler is logged and answers null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* twinorbs_java_proxy_invoke(int proxy, const char* method,
                                                                       const char* args) {
  using namespace engine::java;
  static std::string answer;
  std::shared_ptr<ProxyHandler> handler;
  {
    Proxies& proxies = TheProxies();
    std::lock_guard lock(proxies.mutex);
    if (auto it = proxies.handlers.find(proxy); it != proxies.handlers.end()) handler = it->second;
  }
  answer = "null";
  if (!handler) return answer.c_str();
  std::vector<Value> values;
  const nlohmann::json list = nlohmann::json::parse(args, nullptr, false);
  if (list.is_array())
    for (const nlohmann::json& v : list) values.push_back(Decode(v));
  try {
    answer = Encode(handler->Invoke(method, values)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception& e) {
    engine::Log(std::string("Java: a proxy's ") + method + " threw " + e.what());
  }
  return answer.c_str();
}

// JavaScript collected the proxy's object: its handler goes.
extern "C" EMSCRIPTEN_KEEPALIVE void twinorbs_java_proxy_release(int proxy) {
  using namespace engine::java;
  Proxies& proxies = TheProxies();
  std::lock_guard lock(proxies.mutex);
  proxies.handlers.erase(proxy);
}
