/*
 * Carries values between C++ and Java through JNI and keeps track of the references and exceptions
 * this leaves behind. Going out, ToJavaObject turns a Value into a local reference; coming back,
 * FromJavaObject tests the object's class and builds the matching Value, with Wrap turning an
 * otherwise unmatched object into a shared global reference. LocalFrame bounds the life of local
 * references, while Handle gives up its global one on destruction. The classes and method IDs come
 * from K(), so the conversions need those loaded first.
 */
#include "platform/jni/support.h"

#include "platform/engine.h"
#include "platform/jni/known.h"
#include "platform/jni/utf16.h"
#include "platform/jni/vm.h"

namespace engine::java {

Handle::~Handle() {
  JavaVM* vm = jni::RunningVm();
  if (!ref || !vm || jni::Exiting()) return;
  JNIEnv* env = nullptr;
  // A thread that is already attached stays so, because its callers may still hold local
  // references that detaching would free. Only the branch below, which attached the thread itself,
  // detaches it.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), jni::kJniVersion) == JNI_OK) {
    env->DeleteGlobalRef(ref);
  } else if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    env->DeleteGlobalRef(ref);
    vm->DetachCurrentThread();
  }
}

namespace jni {

LocalFrame::LocalFrame(JNIEnv* env, jint capacity) : env_(env) {
  // A failed push leaves a Java exception pending, which is logged and cleared here. The false
  // flag then keeps Pop and the destructor from popping a frame that belongs to a caller.
  pushed_ = env_->PushLocalFrame(capacity) == 0;
  if (!pushed_) TookException(env_, "making room for local references");
}

LocalFrame::~LocalFrame() {
  if (pushed_) env_->PopLocalFrame(nullptr);
}

jobject LocalFrame::Pop(jobject result) {
  if (!pushed_) return result;
  // Cleared before popping so that the destructor does not pop a second frame, the caller's.
  pushed_ = false;
  return env_->PopLocalFrame(result);
}

bool TookException(JNIEnv* env, std::string_view what) {
  if (!env->ExceptionCheck()) return false;
  // The order matters: clearing forgets the exception, so a reference is taken first, and toString
  // may not be called while an exception is still pending. If toString itself throws, that second
  // exception is cleared too and the log keeps the general wording.
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  std::string description = "an exception";
  if (auto text = static_cast<jstring>(env->CallObjectMethod(thrown, K().objectToString)); !env->ExceptionCheck()) {
    description = ToUtf8(env, text);
    env->DeleteLocalRef(text);
  } else {
    env->ExceptionClear();
  }
  env->DeleteLocalRef(thrown);
  Log("Java: " + std::string(what) + " threw " + EscapeForLog(description));
  return true;
}

std::string ToUtf8(JNIEnv* env, jstring s) {
  if (!s) return {};
  // The length counts UTF-16 units, not characters, and GetStringRegion copies them into our own
  // buffer, so there is nothing to release afterwards.
  std::u16string units(static_cast<std::size_t>(env->GetStringLength(s)), u'\0');
  env->GetStringRegion(s, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
  return Utf16ToUtf8(units);
}

jstring ToJava(JNIEnv* env, std::string_view utf8) {
  bool malformed = false;
  const std::u16string units = Utf8ToUtf16(utf8, &malformed);
  if (malformed) {
    Log("Java: text \"" + EscapeForLog(utf8) + "\" is not valid UTF-8; its bad bytes became U+FFFD");
  }
  // The length is passed explicitly, so a NUL inside the text does not end the string.
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

Object Wrap(JNIEnv* env, jobject local) {
  if (!local) return Object{};
  // The local reference stays the caller's to delete; the global one belongs to the Handle shared
  // by copies of the Object.
  jobject global = env->NewGlobalRef(local);
  if (!global) return Object{};
  return Object(std::make_shared<Handle>(global));
}

// The reference is borrowed: it is valid only while some copy of the Object keeps the Handle
// alive, and the caller must not delete it.
jobject Ref(const Object& o) { return o.IsNull() ? nullptr : o.handle()->ref; }

std::string ClassName(JNIEnv* env, jclass cls) {
  auto name = static_cast<jstring>(env->CallObjectMethod(cls, K().classGetName));
  if (TookException(env, "reading a class name")) return {};
  std::string out = ToUtf8(env, name);
  env->DeleteLocalRef(name);
  return out;
}

jobject ToJavaObject(JNIEnv* env, const Value& v) {
  const Known& k = K();
  if (auto* b = std::get_if<bool>(&v))
    return env->CallStaticObjectMethod(k.boolean, k.booleanValueOf, static_cast<jboolean>(*b));
  if (auto* i = std::get_if<std::int32_t>(&v))
    return env->CallStaticObjectMethod(k.integer, k.integerValueOf, static_cast<jint>(*i));
  if (auto* s = std::get_if<std::string>(&v)) return ToJava(env, *s);
  if (auto* list = std::get_if<StringArray>(&v)) {
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(list->size()), k.string, nullptr);
    if (!array) return nullptr;
    // Each item's local reference goes as soon as the array holds the string, so a list of 1000
    // strings needs two references at a time, not 1001.
    for (std::size_t i = 0; i < list->size(); ++i) {
      jstring item = ToJava(env, (*list)[i]);
      if (!item) return nullptr;
      env->SetObjectArrayElement(array, static_cast<jsize>(i), item);
      env->DeleteLocalRef(item);
    }
    return array;
  }
  // Hands out a fresh local reference, so the result lives by the same rules as a new string or
  // array and does not depend on the Handle.
  if (auto* o = std::get_if<Object>(&v)) return o->IsNull() ? nullptr : env->NewLocalRef(Ref(*o));
  return nullptr;
}

std::optional<Value> FromJavaObject(JNIEnv* env, jobject o) {
  const Known& k = K();
  // A Java null is a successful read: the optional is filled with the Value's first alternative.
  // An empty optional is kept for reads that threw.
  if (!o) return std::optional<Value>(std::in_place);
  if (env->IsInstanceOf(o, k.boolean)) {
    const jboolean b = env->CallBooleanMethod(o, k.booleanValue);
    if (TookException(env, "reading a Boolean")) return std::nullopt;
    return std::optional<Value>(std::in_place, std::in_place_type<bool>, b == JNI_TRUE);
  }
  if (env->IsInstanceOf(o, k.integer)) {
    const jint i = env->CallIntMethod(o, k.intValue);
    if (TookException(env, "reading an Integer")) return std::nullopt;
    return std::optional<Value>(std::in_place, std::in_place_type<std::int32_t>, i);
  }
  if (env->IsInstanceOf(o, k.string)) {
    return std::optional<Value>(std::in_place, std::in_place_type<std::string>, ToUtf8(env, static_cast<jstring>(o)));
  }
  if (env->IsInstanceOf(o, k.stringArray)) {
    auto array = static_cast<jobjectArray>(o);
    StringArray list(static_cast<std::size_t>(env->GetArrayLength(array)));
    for (std::size_t i = 0; i < list.size(); ++i) {
      auto item = static_cast<jstring>(env->GetObjectArrayElement(array, static_cast<jsize>(i)));
      if (TookException(env, "reading a String[]")) return std::nullopt;
      list[i] = ToUtf8(env, item);
      env->DeleteLocalRef(item);
    }
    return std::optional<Value>(std::in_place, std::in_place_type<StringArray>, std::move(list));
  }
  // Other boxed types, such as Long or Double, also end up here and stay opaque objects.
  return std::optional<Value>(std::in_place, std::in_place_type<Object>, Wrap(env, o));
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Void:
      return "void";
    case Kind::Bool:
      return "boolean";
    case Kind::Int:
      return "int";
    case Kind::String:
      return "String";
    case Kind::StringArray:
      return "String[]";
    case Kind::Object:
      return "Object";
  }
  return "?";
}

std::string Describe(JNIEnv* env, const Value& v) {
  // The cases are positions in the Value variant, so reordering its alternatives means changing
  // these numbers too.
  switch (v.index()) {
    case 0:
      return "null";
    case 1:
      return "boolean";
    case 2:
      return "int";
    case 3:
      return "String";
    case 4:
      return "String[]";
    default: {
      const Object& o = std::get<Object>(v);
      if (o.IsNull()) return "null";
      jclass cls = env->GetObjectClass(Ref(o));
      std::string name = ClassName(env, cls);
      env->DeleteLocalRef(cls);
      return name;
    }
  }
}

}  // namespace jni
}  // namespace engine::java
