// Java classes and members the bridge itself uses, looked up once when the machine starts.
// The references are global and live as long as the process.
#pragma once

#include <jni.h>

namespace engine::java::jni {

struct Known {
  jclass object, string, stringArray, boolean, integer, klass, method, field;
  jclass handler;  // com.twinorbs.bridge.NativeInvocationHandler
  // The class objects of the primitive types (int.class, ...).
  jclass booleanType, intType, voidType;

  jmethodID objectToString;
  jmethodID classGetName, classGetMethods, classGetField;
  jmethodID methodGetName, methodGetParameterTypes, methodGetReturnType, methodGetModifiers, methodGetDeclaringClass;
  jmethodID fieldGetType, fieldGetModifiers;
  jmethodID booleanValueOf, booleanValue, integerValueOf, intValue;
  jmethodID handlerCreate;
  jfieldID handlerHandle;

  // java.lang.reflect.Modifier.STATIC
  static constexpr jint kStatic = 0x0008;

  // Fills the table and registers the proxy handler's native methods. False, with one log
  // line naming what was missing, when our Java library is not on the class path.
  static bool Load(JNIEnv* env);
};

// Valid once Load has succeeded (that is, whenever RunningVm() is not null).
const Known& K();

}  // namespace engine::java::jni
