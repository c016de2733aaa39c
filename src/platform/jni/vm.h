// The process's one Java virtual machine: starting it, and the JNI environment of the
// calling thread.
#pragma once

#include <jni.h>

namespace engine::java::jni {

// The JNI version the bridge asks for.
inline constexpr jint kJniVersion = JNI_VERSION_10;

// The environment of the calling thread, starting the machine on first use and attaching
// a thread of ours on its first call (it is detached when the thread ends). Null when the
// machine is off, did not start, or the thread could not be attached (logged).
JNIEnv* ThreadEnv();

// The running machine, or null; never starts it.
JavaVM* RunningVm();

// True once the process has begun to exit: global references are then left to die with
// the process instead of being handed back to a machine that may be going down.
bool Exiting();

}  // namespace engine::java::jni
