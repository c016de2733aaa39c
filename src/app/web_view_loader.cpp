/*
 * Loads the web view module at run time, and the shared pointer it returns deletes the host along
 * with its last owner.
 */
#include "app/web_view_loader.h"

#include <dlfcn.h>

#include "platform/webkit/module.h"

namespace app {

std::shared_ptr<engine::WebViewHost> LoadWebViewHost(const std::filesystem::path& path, std::string& error) {
  // RTLD_NOW resolves every symbol here, so an unresolved one becomes an error text now.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = why ? why : "the web view module does not open";
    return nullptr;
  }
  using Make = engine::WebViewHost* (*)();
  auto make = reinterpret_cast<Make>(dlsym(module, kWebKitEntryName));
  if (!make) {
    error = std::string("the web view module has no ") + kWebKitEntryName;
    return nullptr;
  }
  return std::shared_ptr<engine::WebViewHost>(make());
}

}  // namespace app
