// The game in a browser page: the same engine, game systems and scenes as the desktop's,
// over the browser's backends (platform/web/). The page's frame callback
// (requestAnimationFrame) runs one engine frame each time; nothing here waits, so the
// browser's main thread is never held. The page's address may choose the ad profile
// ("?ads=never"), as --ads does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/components.h"
#include "app/game.h"
#include "app/vexa_desktop.h"
#include "gameplay/stage_start.h"
#include "platform/draw2d.h"
#include "platform/engine.h"
#include "platform/sim/ad_overlay.h"
#include "platform/sim/ad_profile.h"
#include "platform/web/browser.h"
#include "platform/web/web_store.h"
#include "sound/synth/synth.h"

// The value of `name` in the page's query (to be freed), null when the query has no `name`.
// clang-format off
EM_JS(char*, twinorbs_query_value, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});
// clang-format on

// Opens a web address in a new tab, apart from the game's page.
// clang-format off
EM_JS(int, twinorbs_open_url, (const char* url), {
  return window.open(UTF8ToString(url), "_blank", "noopener,noreferrer") !== null ? 1 : 0;
});

EM_JS(void, twinorbs_offer_dump, (), {
  window.twinorbsDump = () => UTF8ToString(Module._twinorbs_dump());
});
// clang-format on

namespace app {

namespace {

// The assets packed with the page (scripts/web) are here in its file system.
constexpr const char* kPackedAssets = "/assets";
// A frame after a long stall (a debugger, a slow tab) counts as this much at most.
constexpr double kLongestFrameStep = 0.1;

std::optional<std::string> QueryValue(const char* name) {
  char* value = twinorbs_query_value(name);
  if (!value) return std::nullopt;
  std::string text = value;
  std::free(value);
  return text;
}

struct Page {
  std::unique_ptr<engine::Engine> engine;
  engine::web::Browser browser;
  long frame = 0;
  double last = 0;  // ms, emscripten_get_now()
  bool titleDrawn = false;
};

void Frame(void* arg) {
  Page& page = *static_cast<Page*>(arg);
  const double now = emscripten_get_now();
  const float step = static_cast<float>(std::min((now - page.last) / 1000.0, kLongestFrameStep));
  page.last = now;
  // A hidden page gets no frames; the one it gets on its return does not count the time away.
  page.engine->Frame(page.browser.window->inBackground() ? 0.0f : step);
  // Ads are drawn over the first scene and every later one.
  if (page.frame++ == 0) engine::sim::AdOverlay::Install();
  // Scenes load at the start of a frame, so the frame that has the title drew it. The
  // page's clock starts when the browser began to open it.
  if (!page.titleDrawn && page.engine->GetScene("main")) {
    page.titleDrawn = true;
    engine::Log("startup: the title is drawn " + std::to_string(static_cast<long>(now)) + " ms after the page opened");
  }
}

// Whatever waits to be saved is written when the page is hidden: a tab closed or a phone
// put away may never run another frame.
EM_BOOL SaveWhenHidden(int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
  if (event->hidden) static_cast<Page*>(arg)->engine->prefs().Flush();
  return EM_FALSE;
}

Page page;

}  // namespace

}  // namespace app

// The state as --dump writes it; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* twinorbs_dump() {
  static std::string dump;
  dump = app::DumpState(*app::page.engine);
  return dump.c_str();
}

int main() {
  using namespace app;
  page.engine = std::make_unique<engine::Engine>(engine::EngineConfig{kPackedAssets});
  engine::Engine& e = *page.engine;
  RegisterGameComponents();
  engine::SetUrlOpener([](std::string_view url) { return twinorbs_open_url(std::string(url).c_str()) != 0; });
  auto store = engine::web::WebStore::Open();
  e.SetPrefs(store);
  sound::synth::RegisterGameClips();
  // Made now, not at the first sound: a clip made in the middle of play would hold a frame.
  sound::synth::RenderGameClips();
  const std::string adsName = QueryValue("ads").value_or("always");
  std::optional<engine::sim::AdProfile> ads = engine::sim::AdProfile::Named(adsName);
  if (!ads) {
    engine::Log("ads=" + engine::EscapeForLog(adsName) + ": no such ad profile; ads always fill");
    ads = engine::sim::AdProfile::Named("always");
  }
  AddGameSystems(e, store, {}, ads);
  // The Vexa SDK's JavaScript side takes the run's ad profile and draws through the overlay.
  ConnectVexaToDesktop(*ads, false);
  engine::draw::RegisterBuiltinPictures();
  page.browser = engine::web::AddBrowserSystems(e, false);
  if (!page.browser) {
    engine::Log("Window: the page cannot draw (no WebGL 2); the game does not start");
    return 1;
  }
  emscripten_set_visibilitychange_callback(&page, EM_FALSE, SaveWhenHidden);
  e.LoadScene("main");
  if (const std::optional<std::string> play = QueryValue("play")) {
    char* end = nullptr;
    const long stage = std::strtol(play->c_str(), &end, 10);
    if (!play->empty() && *end == '\0' && stage >= 1 && stage <= stage_start::kLastStage) {
      stage_start::StartStageOnceTitleIsUp(e, static_cast<int>(stage));
    } else {
      engine::Log("play=" + engine::EscapeForLog(*play) + ": no such stage; opening the title");
    }
  }
  if (QueryValue("dump")) twinorbs_offer_dump();
  page.last = emscripten_get_now();
  // Hands the thread back to the browser; Frame runs on each of its animation frames.
  emscripten_set_main_loop_arg(Frame, &page, 0, EM_TRUE);
  return 0;
}
