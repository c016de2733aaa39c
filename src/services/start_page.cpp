/*
 * Keeps one configured address for the run and builds the URL from it on each request, so a change
 * counts from the next URL() call.
 */
#include "services/start_page.h"

#include "platform/engine.h"
#include "platform/webview.h"

namespace start_page {

namespace {

std::string& ConfiguredAddress() {
  static std::string address;
  return address;
}

}  // namespace

void SetAddress(std::string_view address) {
  // kQuery is appended unchanged, so the address must not already hold a "?" or "#".
  if (address.find_first_of("?#") != std::string_view::npos) {
    engine::Log("start page: " + engine::EscapeForLog(address) +
                " has a query or fragment of its own; the start page stays as it was");
    return;
  }
  ConfiguredAddress() = address;
}

std::string URL() {
  const std::string& address = ConfiguredAddress();
  return (address.empty() ? std::string(engine::kShippedPages) + "start.html" : address) + std::string(kQuery);
}

}  // namespace start_page
