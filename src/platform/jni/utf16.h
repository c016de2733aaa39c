// Text between our UTF-8 and Java's UTF-16. JNI's own "UTF" calls use a modified UTF-8
// (NUL as two bytes, characters beyond U+FFFF as two three-byte halves), so the bridge
// never uses them and converts here instead.
#pragma once

#include <string>
#include <string_view>

namespace engine::java::jni {

// Bytes that are not well-formed UTF-8 (stray continuation bytes, overlong forms, encoded
// surrogates, code points past U+10FFFF, cut-off sequences) each become U+FFFD; `malformed`
// is set when that happened.
std::u16string Utf8ToUtf16(std::string_view utf8, bool* malformed = nullptr);

// A surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace engine::java::jni
