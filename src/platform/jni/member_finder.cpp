/*
 * Turns a Java name and a set of C++ arguments into a JNI method or field id by asking Java's
 * reflection. A lookup first tries a process-wide cache under a lock, then searches without the
 * lock inside a local frame, and stores what it found. Method search filters by name, static or
 * not, parameter count, return type and arguments, then picks the overload whose parameters are
 * the most specific. Failures are logged but not stored, so repeating a failing lookup searches
 * and logs again.
 */
#include "platform/jni/member_finder.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/jni/known.h"
#include "platform/jni/support.h"

namespace engine::java::jni {

namespace {

// Method and field ids stay valid while their class is loaded, and the classes the game
// reaches are never unloaded: the answers can be kept for the whole run.
struct Answers {
  // Guards both maps. It is not held during calls into Java, so a slow search does not block other
  // threads.
  std::mutex mutex;
  std::unordered_map<std::string, jmethodID> methods;
  std::unordered_map<std::string, jfieldID> fields;
};

Answers& TheAnswers() {
  static auto* answers = new Answers;  // Java threads may still call in while the process exits
  return *answers;
}

// Two references to one object may differ as pointers, so comparing them with == would not do.
bool Same(JNIEnv* env, jobject a, jobject b) { return env->IsSameObject(a, b) == JNI_TRUE; }

// Classes, interfaces and arrays can all be assigned to Object; int.class and its like, void
// included, cannot.
bool IsPrimitive(JNIEnv* env, jclass type) { return !env->IsAssignableFrom(type, K().object); }

// Whether a declared return or field type gives the kind asked for.
bool Gives(JNIEnv* env, jclass type, Kind kind) {
  const Known& k = K();
  switch (kind) {
    case Kind::Void:
      return Same(env, type, k.voidType);
    case Kind::Bool:
      return Same(env, type, k.booleanType);
    case Kind::Int:
      return Same(env, type, k.intType);
    case Kind::String:
      // The match is exact: a method declared to return CharSequence does not count as giving a
      // String, though it can be asked for as an Object.
      return Same(env, type, k.string);
    case Kind::StringArray:
      return Same(env, type, k.stringArray);
    case Kind::Object:
      // Any reference type will do, so a method returning String may also be called for an Object.
      return !IsPrimitive(env, type);
  }
  return false;
}

// Whether a parameter of type `param` takes the argument, as a Java call would without a
// cast (no widening of int to long or double: the bridge has no such kinds).
bool Takes(JNIEnv* env, jclass param, const Value& arg) {
  const Known& k = K();
  // The cases follow the order of the alternatives in Value; changing that order means changing
  // these numbers too.
  switch (arg.index()) {
    case 0:
      // Accepted by any reference parameter, like the null Object in the last case.
      return !IsPrimitive(env, param);
    case 1:
      return Same(env, param, k.booleanType);
    case 2:
      return Same(env, param, k.intType);
    case 3:
      // Assignable from String to the parameter, so String, CharSequence and Object parameters all
      // take a string.
      return env->IsAssignableFrom(k.string, param);
    case 4:
      return env->IsAssignableFrom(k.stringArray, param);
    default: {
      jobject o = Ref(std::get<Object>(arg));
      // IsInstanceOf says true for a null reference whatever the class, so null is handled apart:
      // it fits any parameter that is not primitive.
      return o ? env->IsInstanceOf(o, param) == JNI_TRUE : !IsPrimitive(env, param);
    }
  }
}

std::string ArgumentList(JNIEnv* env, std::span<const Value> args) {
  std::string list;
  for (const auto& a : args) list += (list.empty() ? "" : ", ") + Describe(env, a);
  return list;
}

// Serves as log text and as cache key. Static or not, result kind and described arguments are all
// part of it, so calls that could resolve to different overloads must not be described alike.
std::string Signature(JNIEnv* env, const std::string& className, std::string_view name, bool isStatic, Kind result,
                      std::span<const Value> args) {
  return std::string(isStatic ? "static " : "") + KindName(result) + " " + className + "." + std::string(name) + "(" +
         ArgumentList(env, args) + ")";
}

// Both are local references that last as long as the frame opened by FindMethod.
struct Candidate {
  jobject method;
  jobjectArray params;
};

// a is at least as specific as b: every parameter of a could be passed to b.
bool AtLeastAsSpecific(JNIEnv* env, const Candidate& a, const Candidate& b, std::size_t n) {
  // Search has already checked that both candidates have `n` parameters. With none the loop is
  // skipped and the answer is true.
  for (std::size_t i = 0; i < n; ++i) {
    auto pa = static_cast<jclass>(env->GetObjectArrayElement(a.params, static_cast<jsize>(i)));
    auto pb = static_cast<jclass>(env->GetObjectArrayElement(b.params, static_cast<jsize>(i)));
    const bool fits = env->IsAssignableFrom(pa, pb) == JNI_TRUE;
    env->DeleteLocalRef(pa);
    env->DeleteLocalRef(pb);
    if (!fits) return false;
  }
  return true;
}

// Looks through the public methods; runs inside the caller's local frame, deleting what it
// does not keep so that a class with many methods stays within the frame.
std::optional<jmethodID> Search(JNIEnv* env, jclass cls, const std::string& signature, std::string_view name,
                                bool isStatic, Kind result, std::span<const Value> args) {
  const Known& k = K();
  // getMethods lists public methods only, inherited ones among them.
  auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, k.classGetMethods));
  if (TookException(env, "listing the methods for " + signature)) return std::nullopt;
  std::vector<Candidate> fitting;
  const jsize count = env->GetArrayLength(methods);
  for (jsize i = 0; i < count; ++i) {
    jobject m = env->GetObjectArrayElement(methods, i);
    auto mName = static_cast<jstring>(env->CallObjectMethod(m, k.methodGetName));
    if (TookException(env, "reading a method name")) return std::nullopt;
    const bool named = ToUtf8(env, mName) == name;
    env->DeleteLocalRef(mName);
    bool keep = false;
    jobjectArray params = nullptr;
    // Most methods fail on the name, so the further reflection calls are made only for those that
    // match.
    if (named) {
      const jint modifiers = env->CallIntMethod(m, k.methodGetModifiers);
      if (TookException(env, "reading method modifiers")) return std::nullopt;
      params = static_cast<jobjectArray>(env->CallObjectMethod(m, k.methodGetParameterTypes));
      if (TookException(env, "reading parameter types")) return std::nullopt;
      auto returns = static_cast<jclass>(env->CallObjectMethod(m, k.methodGetReturnType));
      if (TookException(env, "reading a return type")) return std::nullopt;
      // A public static method has modifiers 0x0009, and masking with 0x0008 leaves 8; a plain
      // public one has 0x0001, which leaves 0. The count is compared here, so the loop below never
      // reads past the parameters.
      keep = ((modifiers & Known::kStatic) != 0) == isStatic &&
             static_cast<std::size_t>(env->GetArrayLength(params)) == args.size() && Gives(env, returns, result);
      env->DeleteLocalRef(returns);
      for (std::size_t p = 0; keep && p < args.size(); ++p) {
        auto type = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(p)));
        keep = Takes(env, type, args[p]);
        env->DeleteLocalRef(type);
      }
    }
    if (keep) {
      // The references move into the list and must not be deleted while the candidates are being
      // compared.
      fitting.push_back({m, params});
    } else {
      if (params) env->DeleteLocalRef(params);
      env->DeleteLocalRef(m);
    }
  }
  if (fitting.empty()) {
    Log("Java: no public method " + signature);
    return std::nullopt;
  }
  // With a String argument, f(String) beats f(Object), as String can be passed as Object but not
  // the reverse. For two strings, f(String, Object) and f(Object, String) beat each other in one
  // position each, so the call is ambiguous. Candidates with identical parameters tie, and the
  // first one listed wins.
  for (const Candidate& c : fitting) {
    bool best = true;
    for (const Candidate& other : fitting)
      if (&other != &c && !AtLeastAsSpecific(env, c, other, args.size())) best = false;
    if (best) return env->FromReflectedMethod(c.method);
  }
  Log("Java: the call " + signature + " fits several methods equally well");
  return std::nullopt;
}

}  // namespace

std::optional<jmethodID> FindMethod(JNIEnv* env, jclass cls, const std::string& className, std::string_view name,
                                    bool isStatic, Kind result, std::span<const Value> args) {
  const std::string signature = Signature(env, className, name, isStatic, result, args);
  Answers& answers = TheAnswers();
  {
    std::lock_guard lock(answers.mutex);
    if (auto it = answers.methods.find(signature); it != answers.methods.end()) return it->second;
  }
  LocalFrame frame(env, 64);
  auto found = Search(env, cls, signature, name, isStatic, result, args);
  if (found) {
    std::lock_guard lock(answers.mutex);
    // Two threads may have searched for the same signature at once; emplace keeps the entry that
    // came first.
    answers.methods.emplace(signature, *found);
  }
  return found;
}

std::optional<jfieldID> FindStaticField(JNIEnv* env, jclass cls, const std::string& className, std::string_view name,
                                        Kind kind) {
  const std::string key = std::string(KindName(kind)) + " " + className + "." + std::string(name);
  Answers& answers = TheAnswers();
  {
    std::lock_guard lock(answers.mutex);
    if (auto it = answers.fields.find(key); it != answers.fields.end()) return it->second;
  }
  const Known& k = K();
  LocalFrame frame(env);
  jstring jname = ToJava(env, name);
  if (TookException(env, "naming field " + key)) return std::nullopt;
  // getField sees public fields only, inherited ones included, and throws when there is none,
  // which the check below turns into an empty result.
  jobject field = env->CallObjectMethod(cls, k.classGetField, jname);
  if (TookException(env, "finding static field " + key)) return std::nullopt;
  const jint modifiers = env->CallIntMethod(field, k.fieldGetModifiers);
  if (TookException(env, "reading the modifiers of " + key)) return std::nullopt;
  auto type = static_cast<jclass>(env->CallObjectMethod(field, k.fieldGetType));
  if (TookException(env, "reading the type of " + key)) return std::nullopt;
  // getField also returns instance fields, and the id of one must not reach the GetStatic calls in
  // ReadStatic.
  if ((modifiers & Known::kStatic) == 0 || !Gives(env, type, kind) || kind == Kind::Void) {
    Log("Java: no public static field " + key);
    return std::nullopt;
  }
  jfieldID id = env->FromReflectedField(field);
  std::lock_guard lock(answers.mutex);
  answers.fields.emplace(key, id);
  return id;
}

}  // namespace engine::java::jni
