// The one symbol of the loadable web view module, for the loader and the module to agree on.
#pragma once

#include "platform/webview.h"

#define TWINORBS_WEBKIT_ENTRY twinorbs_make_web_view_host
inline constexpr const char* kWebKitEntryName = "twinorbs_make_web_view_host";

// Makes a new host; the caller owns it.
extern "C" engine::WebViewHost* TWINORBS_WEBKIT_ENTRY();
