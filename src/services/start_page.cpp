#include "services/start_page.h"

#include <filesystem>

#include "platform/engine.h"

namespace start_page {

namespace {

std::string& ConfiguredAddress() {
  static std::string address;
  return address;
}

// A file URL for a local path; bytes other than the unreserved ones and '/' are escaped,
// so a folder with spaces or non-ASCII names still makes a valid URL.
std::string FileURL(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

}  // namespace

void SetAddress(std::string_view address) {
  if (address.find_first_of("?#") != std::string_view::npos) {
    engine::Log("start page: " + engine::EscapeForLog(address) +
                " has a query or fragment of its own; the start page stays as it was");
    return;
  }
  ConfiguredAddress() = address;
}

std::string URL() {
  std::string address = ConfiguredAddress();
  if (address.empty()) {
    std::error_code ec;
    std::filesystem::path page = engine::Current().config().assetDir / "web" / "start.html";
    std::filesystem::path absolute = std::filesystem::absolute(page, ec);
    address = FileURL((ec ? page : absolute).lexically_normal());
  }
  return address + std::string(kQuery);
}

}  // namespace start_page
