// Small tools every JNI call in the bridge goes through: local frames, exception checks,
// strings and the conversion of Values both ways.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/javabridge.h"

namespace engine::java {

// A global reference. Released on the thread that drops the last copy; a thread that is
// not attached is attached for that alone.
struct Handle {
  explicit Handle(jobject global) : ref(global) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();
  jobject ref;
};

namespace jni {

// A thread attached for good never returns to Java, so local references would pile up
// for its whole life; every bridge operation therefore works inside a frame of its own.
class LocalFrame {
 public:
  explicit LocalFrame(JNIEnv* env, jint capacity = 32);
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;
  ~LocalFrame();
  // Ends the frame, keeping `result` alive in the frame outside it.
  jobject Pop(jobject result);

 private:
  JNIEnv* env_;
  bool pushed_;
};

// When a Java exception is pending: clears it, logs "Java: <what> threw <exception>" and
// returns true.
bool TookException(JNIEnv* env, std::string_view what);

// Java text. A null string reads as "".
std::string ToUtf8(JNIEnv* env, jstring s);
// A new local String; null (with an exception pending) when Java is out of memory.
jstring ToJava(JNIEnv* env, std::string_view utf8);

// A handle on a local reference; null stays the null Object.
Object Wrap(JNIEnv* env, jobject local);
jobject Ref(const Object& o);

// The class name of a class object ("java.lang.String"); "" on failure.
std::string ClassName(JNIEnv* env, jclass cls);

// A Value as a new local Java object (a bool or int is boxed); null for std::monostate.
// Null with an exception pending when Java is out of memory.
jobject ToJavaObject(JNIEnv* env, const Value& v);
// A Java object as a Value: Boolean, Integer, String, String[], null, or else an Object.
// Nothing when reading it threw.
std::optional<Value> FromJavaObject(JNIEnv* env, jobject o);

// For log lines: "bool", "int", "String", "String[]", "null" or the object's class name.
std::string Describe(JNIEnv* env, const Value& v);
const char* KindName(Kind k);

}  // namespace jni
}  // namespace engine::java
