/*
 * Resolves the Java classes, methods and fields that the bridge depends on and hooks the native
 * functions into the proxy handler class. A loader runs the lookups in sequence and remembers the
 * first that fails, after which the rest return null without asking Java. The finished table is
 * copied to a shared global only if nothing failed, so readers see either all zeros or a complete
 * set. That copy takes no lock, so loading has to finish before other threads read the table.
 */
#include "platform/jni/known.h"

#include <string>

#include "platform/engine.h"
#include "platform/jni/proxy_natives.h"

namespace engine::java::jni {

namespace {

Known known{};

// Each lookup clears what it threw and leaves a name behind for the one log line.
class Loader {
 public:
  explicit Loader(JNIEnv* env) : env_(env) {}

  jclass Class(const char* name) {
    // After a first failure nothing more is looked up, so the name reported is the cause and not a
    // consequence of it.
    if (!missing_.empty()) return nullptr;
    jclass local = env_->FindClass(name);
    if (Failed(name)) return nullptr;
    // The table outlives the current native call, which a local reference would not. The global
    // reference also keeps the class loaded, and with it the method and field ids taken from it.
    auto global = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
    return global;
  }
  // int.class and friends, from the TYPE field of their box class.
  jclass PrimitiveType(const char* boxName) {
    // FindClass cannot name a primitive type, hence the detour through the box class. Only its
    // TYPE object is kept; the reference to the box itself is dropped below.
    jclass box = Class(boxName);
    if (!box) return nullptr;
    jfieldID type = env_->GetStaticFieldID(box, "TYPE", "Ljava/lang/Class;");
    if (Failed(boxName)) return nullptr;
    jobject local = env_->GetStaticObjectField(box, type);
    auto global = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
    env_->DeleteGlobalRef(box);
    return global;
  }
  jmethodID Method(jclass cls, const char* name, const char* signature) {
    // A null class means its own lookup failed and has already been recorded, so JNI is not called
    // with it.
    if (!cls || !missing_.empty()) return nullptr;
    jmethodID id = env_->GetMethodID(cls, name, signature);
    return Failed(name) ? nullptr : id;
  }
  jmethodID StaticMethod(jclass cls, const char* name, const char* signature) {
    if (!cls || !missing_.empty()) return nullptr;
    jmethodID id = env_->GetStaticMethodID(cls, name, signature);
    return Failed(name) ? nullptr : id;
  }
  jfieldID Field(jclass cls, const char* name, const char* signature) {
    if (!cls || !missing_.empty()) return nullptr;
    jfieldID id = env_->GetFieldID(cls, name, signature);
    return Failed(name) ? nullptr : id;
  }
  bool Natives(jclass cls) {
    if (!cls || !missing_.empty()) return false;
    // Names and signatures must match the native declarations in the Java class exactly, or
    // registration throws. `release` is a static method there, which is why ProxyRelease receives
    // a class and ProxyInvoke an object.
    const JNINativeMethod methods[] = {
        {const_cast<char*>("invoke"),
         const_cast<char*>("(Ljava/lang/Object;Ljava/lang/reflect/Method;[Ljava/lang/Object;)Ljava/lang/Object;"),
         reinterpret_cast<void*>(&ProxyInvoke)},
        {const_cast<char*>("release"), const_cast<char*>("(J)V"), reinterpret_cast<void*>(&ProxyRelease)},
    };
    // The 2 is the length of the array above and has to change with it.
    env_->RegisterNatives(cls, methods, 2);
    return !Failed("the native methods of NativeInvocationHandler");
  }
  const std::string& missing() const { return missing_; }

 private:
  bool Failed(const char* what) {
    if (!env_->ExceptionCheck()) return false;
    // A pending exception has to be cleared before the next JNI lookup is made.
    env_->ExceptionClear();
    if (missing_.empty()) missing_ = what;
    return true;
  }
  JNIEnv* env_;
  std::string missing_;
};

}  // namespace

const Known& K() { return known; }

bool Known::Load(JNIEnv* env) {
  Loader l(env);
  // Filled locally first, so a failed load leaves the shared table untouched.
  Known k{};
  k.object = l.Class("java/lang/Object");
  k.string = l.Class("java/lang/String");
  // Array classes are looked up by descriptor, with the leading bracket and the semicolon, unlike
  // the plain names around it.
  k.stringArray = l.Class("[Ljava/lang/String;");
  k.boolean = l.Class("java/lang/Boolean");
  k.integer = l.Class("java/lang/Integer");
  k.klass = l.Class("java/lang/Class");
  k.method = l.Class("java/lang/reflect/Method");
  k.field = l.Class("java/lang/reflect/Field");
  k.booleanType = l.PrimitiveType("java/lang/Boolean");
  k.intType = l.PrimitiveType("java/lang/Integer");
  k.voidType = l.PrimitiveType("java/lang/Void");

  k.objectToString = l.Method(k.object, "toString", "()Ljava/lang/String;");
  k.classGetName = l.Method(k.klass, "getName", "()Ljava/lang/String;");
  k.classGetMethods = l.Method(k.klass, "getMethods", "()[Ljava/lang/reflect/Method;");
  k.classGetField = l.Method(k.klass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
  k.methodGetName = l.Method(k.method, "getName", "()Ljava/lang/String;");
  k.methodGetParameterTypes = l.Method(k.method, "getParameterTypes", "()[Ljava/lang/Class;");
  k.methodGetReturnType = l.Method(k.method, "getReturnType", "()Ljava/lang/Class;");
  k.methodGetModifiers = l.Method(k.method, "getModifiers", "()I");
  k.methodGetDeclaringClass = l.Method(k.method, "getDeclaringClass", "()Ljava/lang/Class;");
  k.fieldGetType = l.Method(k.field, "getType", "()Ljava/lang/Class;");
  k.fieldGetModifiers = l.Method(k.field, "getModifiers", "()I");
  k.booleanValueOf = l.StaticMethod(k.boolean, "valueOf", "(Z)Ljava/lang/Boolean;");
  k.booleanValue = l.Method(k.boolean, "booleanValue", "()Z");
  k.integerValueOf = l.StaticMethod(k.integer, "valueOf", "(I)Ljava/lang/Integer;");
  k.intValue = l.Method(k.integer, "intValue", "()I");

  k.handler = l.Class("com/twinorbs/bridge/NativeInvocationHandler");
  // The parameters are the interface name and the number of the registered handler, in the order
  // in which MakeProxy passes them.
  k.handlerCreate = l.StaticMethod(k.handler, "create", "(Ljava/lang/String;J)Ljava/lang/Object;");
  k.handlerHandle = l.Field(k.handler, "handle", "J");
  // Done before the table is published, so the native methods are in place before any proxy can be
  // made through it. A failure shows up in missing(), so the returned bool is not needed.
  l.Natives(k.handler);

  if (!l.missing().empty()) {
    Log("Java: the bridge cannot work: " + l.missing() + " is missing (is our Java library on the class path?)");
    return false;
  }
  known = k;
  return true;
}

}  // namespace engine::java::jni
