// Object and Class of the bridge header: calls and field reads by name.
#include <vector>

#include "platform/engine.h"
#include "platform/javabridge.h"
#include "platform/jni/known.h"
#include "platform/jni/member_finder.h"
#include "platform/jni/support.h"
#include "platform/jni/vm.h"

namespace engine::java {

namespace {

using jni::LocalFrame;
using jni::TookException;

// The calling thread's environment, or null after one log line in which `what` names the attempted
// action. Callers give up on null without logging again.
JNIEnv* EnvFor(std::string_view what) {
  JNIEnv* env = jni::ThreadEnv();
  if (!env) Log("Java: " + std::string(what) + " failed: the JVM is not running");
  return env;
}

// The arguments as JNI values; strings and arrays become local references of the
// caller's frame. False when Java ran out of memory making them.
bool ToJValues(JNIEnv* env, const std::vector<Value>& args, std::vector<jvalue>& out) {
  out.resize(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (auto* b = std::get_if<bool>(&args[i])) {
      out[i].z = *b ? JNI_TRUE : JNI_FALSE;
    } else if (auto* n = std::get_if<std::int32_t>(&args[i])) {
      // Booleans and ints go in raw rather than boxed, because the method search matches them only
      // with parameters declared as the primitive boolean and int.
      out[i].i = *n;
    } else {
      out[i].l = jni::ToJavaObject(env, args[i]);
      // Checked after each conversion, since JNI permits hardly any calls while an exception is
      // pending. References already made for earlier arguments are freed with the caller's frame.
      if (TookException(env, "passing an argument")) return false;
    }
  }
  return true;
}

// An object read from Java as the kind asked for. A null String or String[] reads as empty:
// the caller asked for text.
std::optional<Value> ObjectResult(JNIEnv* env, jobject o, Kind kind) {
  std::optional<Value> out;
  if (kind == Kind::Object) {
    // The optional is filled even when `o` is null, so a method that returned null stays distinct
    // from a call that failed.
    out.emplace(std::in_place_type<Object>, jni::Wrap(env, o));
  } else if (o) {
    out = jni::FromJavaObject(env, o);
  } else if (kind == Kind::String) {
    out.emplace(std::in_place_type<std::string>);
  } else {
    out.emplace(std::in_place_type<StringArray>);
  }
  return out;
}

// One call on `target` (an object, or the class for a static method), after the method
// has been found; converts the result to the kind asked for.
std::optional<Value> CallFound(JNIEnv* env, jobject target, bool isStatic, jmethodID id, Kind result,
                               const jvalue* args, const std::string& what) {
  // Only a pointer cast. In an instance call `target` is not a class, but then `cls` goes unused,
  // as it is read in the static branches alone.
  auto cls = static_cast<jclass>(target);
  std::optional<Value> out;
  switch (result) {
    case Kind::Void:
      isStatic ? env->CallStaticVoidMethodA(cls, id, args) : env->CallVoidMethodA(target, id, args);
      // emplace() stores a default Value, so a void call that worked gives a filled optional and
      // one that threw gives an empty one.
      if (!TookException(env, what)) out.emplace();
      break;
    case Kind::Bool: {
      const jboolean b =
          isStatic ? env->CallStaticBooleanMethodA(cls, id, args) : env->CallBooleanMethodA(target, id, args);
      // The exception check comes before the result is used: after a throw the returned value
      // means nothing.
      if (!TookException(env, what)) out.emplace(std::in_place_type<bool>, b == JNI_TRUE);
      break;
    }
    case Kind::Int: {
      const jint i = isStatic ? env->CallStaticIntMethodA(cls, id, args) : env->CallIntMethodA(target, id, args);
      if (!TookException(env, what)) out.emplace(std::in_place_type<std::int32_t>, i);
      break;
    }
    case Kind::String:
    case Kind::StringArray:
    case Kind::Object: {
      jobject o = isStatic ? env->CallStaticObjectMethodA(cls, id, args) : env->CallObjectMethodA(target, id, args);
      if (!TookException(env, what)) out = ObjectResult(env, o, result);
      break;
    }
  }
  return out;
}

// Shared by instance and static calls. The method is looked up before the arguments are converted,
// so a call that matches nothing makes no Java strings. The Value returned outlives the frame
// opened here, so it must not depend on a local reference made inside it.
std::optional<Value> CallByName(JNIEnv* env, jobject target, jclass cls, const std::string& className, bool isStatic,
                                std::string_view method, Kind result, const std::vector<Value>& args) {
  // Room for one reference per argument and 16 more for everything else: a call with three
  // arguments asks for 19.
  LocalFrame frame(env, static_cast<jint>(16 + args.size()));
  auto id = jni::FindMethod(env, cls, className, method, isStatic, result, args);
  if (!id) return std::nullopt;
  std::vector<jvalue> values;
  if (!ToJValues(env, args, values)) return std::nullopt;
  return CallFound(env, target, isStatic, *id, result, values.data(),
                   "calling " + className + "." + std::string(method));
}

}  // namespace

std::optional<Value> Object::Invoke(std::string_view method, Kind result, std::vector<Value> args) const {
  JNIEnv* env = EnvFor("calling " + std::string(method));
  if (!env) return std::nullopt;
  if (IsNull()) {
    Log("Java: calling " + std::string(method) + " on a null object");
    return std::nullopt;
  }
  LocalFrame frame(env);
  // This is the runtime class of the object, so a method declared only by its actual subclass can
  // be found too.
  jclass cls = env->GetObjectClass(jni::Ref(*this));
  return CallByName(env, jni::Ref(*this), cls, jni::ClassName(env, cls), false, method, result, args);
}

bool Object::Is(const Object& other) const {
  // Settled without the JVM: two nulls are the same, a null and a real object are not.
  if (IsNull() || other.IsNull()) return IsNull() == other.IsNull();
  JNIEnv* env = EnvFor("comparing objects");
  // Compares identity, not equals(): two separate Java strings with the same text differ. Without
  // a JVM the answer is false.
  return env && env->IsSameObject(jni::Ref(*this), jni::Ref(other)) == JNI_TRUE;
}

std::string Object::ClassName() const {
  // An empty name stands for a null object, and below also for a JVM that is not running.
  if (IsNull()) return {};
  JNIEnv* env = EnvFor("reading a class name");
  if (!env) return {};
  LocalFrame frame(env);
  return jni::ClassName(env, env->GetObjectClass(jni::Ref(*this)));
}

std::optional<Class> Class::Find(std::string_view dottedName) {
  const std::string name(dottedName);
  JNIEnv* env = EnvFor("finding class " + name);
  if (!env) return std::nullopt;
  std::string slashed = name;
  // FindClass takes slashes, so java.lang.String becomes java/lang/String. A nested class must
  // arrive with its dollar sign, as in java.util.Map$Entry. The dotted form is kept for the Class
  // and the log lines.
  for (char& c : slashed)
    if (c == '.') c = '/';
  LocalFrame frame(env);
  jclass cls = env->FindClass(slashed.c_str());
  if (TookException(env, "finding class " + name)) return std::nullopt;
  return Class(jni::Wrap(env, cls), name);
}

std::optional<Value> Class::InvokeStatic(std::string_view method, Kind result, std::vector<Value> args) const {
  JNIEnv* env = EnvFor("calling " + name_ + "." + std::string(method));
  if (!env) return std::nullopt;
  jobject cls = jni::Ref(class_);
  // The class object serves twice: as the target of the call and as the class whose methods are
  // searched.
  return CallByName(env, cls, static_cast<jclass>(cls), name_, true, method, result, args);
}

std::optional<Value> Class::ReadStatic(std::string_view field, Kind kind) const {
  const std::string what = "reading " + name_ + "." + std::string(field);
  JNIEnv* env = EnvFor(what);
  if (!env) return std::nullopt;
  auto cls = static_cast<jclass>(jni::Ref(class_));
  LocalFrame frame(env);
  auto id = jni::FindStaticField(env, cls, name_, field, kind);
  if (!id) return std::nullopt;
  std::optional<Value> out;
  switch (kind) {
    case Kind::Bool:
      out.emplace(std::in_place_type<bool>, env->GetStaticBooleanField(cls, *id) == JNI_TRUE);
      break;
    case Kind::Int:
      out.emplace(std::in_place_type<std::int32_t>, env->GetStaticIntField(cls, *id));
      break;
    // FindStaticField refuses Kind::Void, so no id gets this far; the result would stay empty.
    case Kind::Void:
      break;
    default: {
      // String, StringArray and Object all arrive as one reference, which ObjectResult then turns
      // into the kind asked for.
      jobject o = env->GetStaticObjectField(cls, *id);
      if (!TookException(env, what)) out = ObjectResult(env, o, kind);
    }
  }
  return out;
}

}  // namespace engine::java
