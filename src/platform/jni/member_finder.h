// Finds public methods and static fields by name, the way Java picks among overloads, with
// reflection; answers are remembered per class, name and argument kinds.
#pragma once

#include <jni.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/javabridge.h"

namespace engine::java::jni {

// The method of `cls` (named `className` in log lines) that takes `args` and returns
// `result`; when several do, the most specific one. Nothing, with one log line, when none
// fits or the choice is ambiguous.
std::optional<jmethodID> FindMethod(JNIEnv* env, jclass cls, const std::string& className, std::string_view name,
                                    bool isStatic, Kind result, std::span<const Value> args);

// A public static field of kind `kind`. Nothing, with one log line, otherwise.
std::optional<jfieldID> FindStaticField(JNIEnv* env, jclass cls, const std::string& className, std::string_view name,
                                        Kind kind);

}  // namespace engine::java::jni
