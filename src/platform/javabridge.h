// The Java bridge: Java classes, objects and interfaces reached by name from C++, over the
// one Java virtual machine of the process. On a phone that machine is the app's; on the
// desktop it is embedded and started on first use, with our own Java library (the engine's
// player class and the SDK stand-ins) on its class path.
//
// What crosses, both ways: bool (Java boolean), 32-bit int (Java int), text (Java String,
// always real UTF-8 on this side, whatever the characters), lists of text (Java String[]),
// Java objects, and null. Methods are chosen by name and by the kinds of the arguments, as
// Java would choose among public overloads; the result kind asked for must match what the
// method returns.
//
// Failures never throw and never crash: a machine that is off or did not start, a missing
// class, field or method, a Java exception, or a value of the wrong kind gives one log line
// and a failed result (false or an empty optional). No Java exception is left pending.
//
// Threads: every operation may be called from any thread. A thread of our own is attached
// to the machine on its first call and detached when it ends; Java's threads already are.
// Handles (Object, Class) may be copied and used on any thread; they keep their Java object
// alive for as long as a copy exists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine::java {

// The engine's player class. Its static field "currentActivity" holds the running activity,
// which SDKs ask for (on the desktop an object that stands in for it).
inline constexpr std::string_view kPlayerClass = "com.twinorbs.player.GamePlayer";

// ---------------------------------------------------------------------------------------
// Starting the machine

struct Settings {
  // False (the game's --no-java): the machine never starts and Available() says false.
  bool enabled = true;
  // Jars and folders for the class path; empty: our own library, built with the game.
  std::vector<std::string> classPath;
  // The Java heap's upper bound, in megabytes. Below 8 the default is used, with a log line:
  // the machine would end the process on a heap that small.
  int maxHeapMegabytes = 64;
  // More options for the machine, e.g. "-Xcheck:jni" in tests.
  std::vector<std::string> extraOptions;
};

// Sets how the machine will start. Only before the first use: once a start has been tried,
// further calls are refused with a log line.
void Configure(Settings settings);

// Starts the machine if no start has been tried yet (the first call waits for it, some tens
// of milliseconds); true while it runs. Any thread. A start that fails
// is logged once, with the reason, and is never retried (a process gets one machine). Turned
// off: false, without a log line. Users check this before their first Java call and fall
// back to their stand-ins when it says false.
bool Available();

// What the start cost: wall time from creating the machine to the bridge being ready, in
// milliseconds, and the resident memory that added, in kilobytes. Zero until a start has
// succeeded. Any thread.
struct StartCost {
  double milliseconds = 0;
  long kilobytes = 0;
};
StartCost LastStartCost();

// ---------------------------------------------------------------------------------------
// Values

struct Handle;  // a Java reference, held by the backend
class Object;
using StringArray = std::vector<std::string>;
// std::monostate is Java null (and the value of a void method).
using Value = std::variant<std::monostate, bool, std::int32_t, std::string, StringArray, Object>;

// The result kinds a call may ask for.
enum class Kind { Void, Bool, Int, String, StringArray, Object };

// A call's result: bool (true: done) for void, else the value or nothing on failure.
template <class R>
using Result = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

namespace detail {
template <class R>
constexpr Kind KindOf() {
  if constexpr (std::is_void_v<R>)
    return Kind::Void;
  else if constexpr (std::is_same_v<R, bool>)
    return Kind::Bool;
  else if constexpr (std::is_same_v<R, std::int32_t>)
    return Kind::Int;
  else if constexpr (std::is_same_v<R, std::string>)
    return Kind::String;
  else if constexpr (std::is_same_v<R, StringArray>)
    return Kind::StringArray;
  else if constexpr (std::is_same_v<R, Object>)
    return Kind::Object;
  else
    static_assert(!sizeof(R), "results are void, bool, int32_t, std::string, StringArray or Object");
}
template <class R>
Result<R> Unwrap(std::optional<Value> v);
// Argument conversions: exact kinds only, so that no pointer or number turns into a bool.
inline Value Arg(bool v);
inline Value Arg(std::int32_t v);
inline Value Arg(const char* v);
inline Value Arg(std::string_view v);
inline Value Arg(const std::string& v);
inline Value Arg(const StringArray& v);
inline Value Arg(std::nullptr_t);
inline Value Arg(const Object& v);
inline Value Arg(const Value& v);
}  // namespace detail

// A Java object, or null. Cheap to copy.
class Object {
 public:
  Object() = default;
  bool IsNull() const { return handle_ == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  // The same Java object (Java's ==). Two nulls are the same.
  bool Is(const Object& other) const;
  friend bool operator==(const Object& a, const Object& b) { return a.Is(b); }
  // The Java class name, e.g. "java.lang.String"; "" for null or when the bridge is down.
  std::string ClassName() const;

  // Calls a public instance method; R is the result kind (void, bool, std::int32_t,
  // std::string, StringArray or Object). Arguments: bool, std::int32_t, text, StringArray,
  // Object, nullptr. Runs on the calling thread and returns when the method has. A null
  // String or String[] result reads as empty text or an empty list; ask for Object to tell
  // null apart.
  template <class R = void, class... A>
  Result<R> Call(std::string_view method, const A&... args) const {
    return detail::Unwrap<R>(Invoke(method, detail::KindOf<R>(), {detail::Arg(args)...}));
  }
  // The same with the arguments already gathered.
  std::optional<Value> Invoke(std::string_view method, Kind result, std::vector<Value> args) const;

  // For the backend, which makes and reads the handles.
  explicit Object(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  const std::shared_ptr<Handle>& handle() const { return handle_; }

 private:
  std::shared_ptr<Handle> handle_;
};

// A Java class, found by its dotted name.
class Class {
 public:
  // Loads and initialises the class ("com.tolvic.aos_vexa_sdk.Vexa"). Nothing, with one log
  // line, when it is missing or the bridge is down.
  static std::optional<Class> Find(std::string_view dottedName);

  const std::string& name() const { return name_; }
  // The class itself, as a java.lang.Class object.
  const Object& object() const { return class_; }

  // Calls a public static method, as Object::Call does.
  template <class R = void, class... A>
  Result<R> CallStatic(std::string_view method, const A&... args) const {
    return detail::Unwrap<R>(InvokeStatic(method, detail::KindOf<R>(), {detail::Arg(args)...}));
  }
  std::optional<Value> InvokeStatic(std::string_view method, Kind result, std::vector<Value> args) const;

  // Reads a public static field of kind R (bool, std::int32_t, std::string, StringArray or
  // Object).
  template <class R>
  Result<R> GetStatic(std::string_view field) const {
    return detail::Unwrap<R>(ReadStatic(field, detail::KindOf<R>()));
  }
  std::optional<Value> ReadStatic(std::string_view field, Kind kind) const;

 private:
  Class(Object cls, std::string name) : class_(std::move(cls)), name_(std::move(name)) {}
  Object class_;
  std::string name_;
};

// ---------------------------------------------------------------------------------------
// Proxies: Java interfaces implemented in C++

// Answers the calls that Java makes on a proxy.
class ProxyHandler {
 public:
  virtual ~ProxyHandler() = default;
  // One call of interface method `method`, with its arguments as Values (a Java int as
  // std::int32_t, boolean as bool, String as std::string, String[] as StringArray, null as
  // std::monostate, anything else as Object). The result is turned into the method's return
  // type; a void method ignores it, and a result of the wrong kind gives a log line and
  // false, 0 or null. Runs on the Java thread that made the call, which may be any thread,
  // while that thread waits; an exception thrown here is logged and never reaches Java.
  // hashCode, equals and toString never come here: the bridge answers them by identity.
  virtual Value Invoke(std::string_view method, std::span<const Value> args) = 0;
};

// A new Java object that implements the named interface and hands every call to `handler`.
// The handler lives as long as Java holds the proxy (it is released after Java collects
// it, on a Java thread). Nothing, with one log line, when the interface is missing or the
// bridge is down.
std::optional<Object> MakeProxy(std::string_view interfaceName, std::shared_ptr<ProxyHandler> handler);

// ---------------------------------------------------------------------------------------

namespace detail {
inline Value Arg(bool v) { return v; }
inline Value Arg(std::int32_t v) { return v; }
inline Value Arg(const char* v) { return std::string(v); }
inline Value Arg(std::string_view v) { return std::string(v); }
inline Value Arg(const std::string& v) { return v; }
inline Value Arg(const StringArray& v) { return v; }
inline Value Arg(std::nullptr_t) { return std::monostate{}; }
inline Value Arg(const Object& v) { return v; }
inline Value Arg(const Value& v) { return v; }

template <class R>
Result<R> Unwrap(std::optional<Value> v) {
  if constexpr (std::is_void_v<R>) {
    return v.has_value();
  } else {
    if (!v) return std::nullopt;
    if constexpr (std::is_same_v<R, Object>) {
      if (std::holds_alternative<std::monostate>(*v)) return Object{};
    }
    if (auto* r = std::get_if<R>(&*v)) return std::move(*r);
    return std::nullopt;
  }
}
}  // namespace detail

}  // namespace engine::java
