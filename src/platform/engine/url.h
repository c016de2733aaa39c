// The outside world: opening a web page in the system browser.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

// Opens an http or https URL in the system browser (xdg-open, started with an argument
// vector, never through a shell). Any other scheme is refused with a log line. Returns
// whether a browser was started.
bool OpenURL(std::string_view url);
// True for http:// and https:// URLs with a host and no control characters or spaces.
bool IsWebURL(std::string_view url);
// Replaces the browser (tests and headless runs record instead of opening); an empty
// function restores xdg-open. Only URLs that pass IsWebURL reach it.
void SetUrlOpener(std::function<bool(std::string_view)> opener);

}  // namespace engine
