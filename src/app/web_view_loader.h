// Opens the web view module (WebKitGTK) when the game first needs a page.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/webview.h"

namespace app {

// A new host from the module at `module`, or nullptr with the reason in `error`. The module
// stays loaded for the rest of the process: GTK cannot be unloaded.
std::shared_ptr<engine::WebViewHost> LoadWebViewHost(const std::filesystem::path& module, std::string& error);

}  // namespace app
