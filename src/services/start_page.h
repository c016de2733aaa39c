// Where the start-up web page comes from, and the app-store addresses it may link to.
//
// The page is told that it runs in the Android app through its query, "?os=aos". By
// default it is the welcome page shipped with the game (<assets>/web/start.html, under the
// shipped pages' own address of platform/webview.h, which never holds the install folder);
// the app may point it at a web address instead. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace start_page {

inline constexpr std::string_view kQuery = "?os=aos";
// Page loads under these addresses are store pages: they open in the system browser and
// the web view stays on the page that held the link.
inline constexpr std::string_view kPlayStorePrefix = "https://play.google.com";
inline constexpr std::string_view kAppStorePrefix = "https://apps.apple.com";

// The page's address without a query (scheme, host and path). Empty restores the shipped
// page. An address with a query or fragment of its own is refused with a log line, and the
// page stays as it was.
void SetAddress(std::string_view address);

// What the web view loads: the address followed by kQuery.
std::string URL();

}  // namespace start_page
