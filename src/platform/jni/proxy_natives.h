// The native side of com.twinorbs.bridge.NativeInvocationHandler, registered when the
// machine starts.
#pragma once

#include <jni.h>

namespace engine::java::jni {

// InvocationHandler.invoke of every proxy: hands the call to the proxy's C++ handler.
jobject JNICALL ProxyInvoke(JNIEnv* env, jobject self, jobject proxy, jobject method, jobjectArray args);
// The proxy has been collected: its handler goes.
void JNICALL ProxyRelease(JNIEnv* env, jclass cls, jlong handle);

}  // namespace engine::java::jni
