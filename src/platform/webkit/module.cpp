// The entry point of the web view module: the game opens this library only when it shows
// a page, so runs without the start page (headless runs, tests, tools) never map the
// WebKit and GTK stacks. The engine's symbols come from the program that loads it.
#include "platform/webkit/module.h"

#include "platform/webkit/webkit_host.h"

extern "C" engine::WebViewHost* TWINORBS_WEBKIT_ENTRY() { return new engine::webkit::WebKitHost(); }
