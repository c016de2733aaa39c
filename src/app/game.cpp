#include "app/game.h"

#include <cstdio>
#include <thread>

#include "app/components.h"
#include "app/desktop_check.h"
#include "app/devices.h"
#include "app/game_files.h"
#include "app/replay.h"
#include "app/side_files.h"
#include "app/startup_profile.h"
#include "app/vexa_desktop.h"
#include "app/web_view_loader.h"
#include "app/window_memory.h"
#include "common/stages.h"
#include "gameplay/stage_load_guard.h"
#include "gameplay/stage_start.h"
#include "platform/draw2d.h"
#include "platform/javabridge.h"
#include "platform/sim/ad_overlay.h"
#include "platform/sim/admob_sim.h"
#include "platform/sim/tapjoy_sim.h"
#include "platform/sqlite/sqlite_store.h"
#include "services/start_page.h"
#include "sound/synth/synth.h"

namespace app {

namespace {

class FileLogSink final : public engine::LogSink {
 public:
  explicit FileLogSink(const std::string& path)
      : path_(path), out_(path, engine::OutFile::Mode::Append, engine::OutFile::Whose::Player) {}
  const engine::OutFile& file() const { return out_; }
  // Called with the log's lock held: a file that stops taking lines is said on standard
  // error, once, not through the log.
  void Write(std::string_view line) override {
    if (failed_) return;
    if (!out_.Write(std::string(line) + '\n')) {
      failed_ = true;
      std::fprintf(stderr, "log: cannot write %s; the log goes on on standard error only\n",
                   engine::EscapeForLog(path_).c_str());
    }
  }

 private:
  std::string path_;
  engine::OutFile out_;
  bool failed_ = false;
};

// The game opens on the start page, unless a run asks for something else or has no
// screen to show it on.
std::string FirstScene(engine::Engine& e, const GameOptions& options, const GameFiles& files) {
  if (options.stage) return stages::SceneName(*options.stage);
  if (options.scene != "main") return options.scene;
  const char* skip = options.headless          ? "--headless"
                     : options.noWebview       ? "--no-webview"
                     : !options.replay.empty() ? "--replay"
                     : options.play            ? "--play"
                                               : nullptr;
  if (skip) {
    engine::Log(std::string("start page skipped (") + skip + ")");
    return options.scene;
  }
  std::string error;
  std::shared_ptr<engine::WebViewHost> host = LoadWebViewHost(files.webViewModule, error);
  if (!host) {
    engine::Log("start page skipped (no web view: " + engine::EscapeForLog(error) + ")");
    return options.scene;
  }
  if (!options.startPage.empty()) start_page::SetAddress(options.startPage);
  e.AddSystem(std::move(host));
  return "startup";
}

// Every file or folder of the command line, made absolute against the working directory
// the game was started in. An empty path stays empty (it means "none" or is refused).
GameOptions WithAbsolutePaths(GameOptions options) {
  std::vector<std::string*> paths = {&options.log,    &options.assets, &options.dump,
                                     &options.replay, &options.record, &options.screenshot};
  if (options.store) paths.push_back(&*options.store);
  for (std::string* path : paths) {
    std::error_code ec;
    const std::filesystem::path absolute =
        path->empty() ? std::filesystem::path() : std::filesystem::absolute(*path, ec);
    if (!ec && !absolute.empty()) *path = absolute.string();
  }
  return options;
}

}  // namespace

int RunGame(const GameOptions& given) {
  // Before any thread starts: no later change of the working directory (the JVM's, a
  // library's) can make a path of the command line name another file.
  const GameOptions options = WithAbsolutePaths(given);
  StartupProfile profile(options.profileStartup);
  std::shared_ptr<void> logToken;
  if (!options.log.empty()) {
    auto sink = std::make_shared<FileLogSink>(options.log);
    if (sink->file().ok()) {
      logToken = engine::AddLogSink(sink);
    } else {
      engine::Log("log: " + engine::EscapeForLog(options.log) + " " + sink->file().why() + "; not written");
    }
  }

  std::optional<GameFiles> found = FindGameFiles(RunningProgramDir());
  if (!found && options.assets.empty()) {
    engine::Log("Game files: none beside the program in " + RunningProgramDir().string() +
                " (no ../share/twinorbs there); --assets names the asset folder");
    return 1;
  }
  GameFiles files = found.value_or(GameFiles{});
  if (!options.assets.empty()) files.assets = options.assets;
  engine::Log("Game files: " + files.Describe());

  engine::Engine e({files.assets});
  RegisterGameComponents();
  profile.Mark("engine");
  const std::filesystem::path storePath =
      options.store ? std::filesystem::path(*options.store) : engine::SqliteStore::DefaultPath();
  auto store = engine::SqliteStore::Open(storePath);
  e.SetPrefs(store);
  if (auto sqlite = std::dynamic_pointer_cast<engine::SqliteStore>(store))
    e.AddSystem(std::make_shared<engine::SqliteStoreRetry>(sqlite));
  const SideFiles sideFiles = SideFilesFor(storePath, engine::SqliteStore::DefaultPath().parent_path(),
                                           dynamic_cast<engine::SqliteStore*>(store.get()) == nullptr);
  profile.Mark("save file");
  {
    engine::java::Settings java;
    java.enabled = !options.noJava;
    java.classPath = {files.javaClassPath.string()};
    engine::java::Configure(java);
  }
  // The sounds are worked out and the JVM starts on threads of their own while the window
  // opens: none of the three needs another, and all are done before the first scene loads.
  const engine::sim::AdProfile ads = engine::sim::AdProfile::Named(options.ads).value_or(engine::sim::AdProfile{});
  std::jthread clips([] { sound::synth::RegisterGameClips(); });
  std::jthread java;
  if (!options.noJava)
    java = std::jthread([ads, headless = options.headless] {
      if (engine::java::Available()) ConnectVexaToDesktop(ads, headless);
    });
  AddGameSystems(e, store, sideFiles.analytics, ads);
  if (options.headless && !options.noJava) e.AddSystem(VexaGameClock());
  profile.Mark("game systems");

  if (!options.replay.empty()) {
    std::string text, error;
    std::vector<ReplayEvent> events;
    if (!engine::ReadFile(options.replay, text, kMaxReplayBytes, &error)) {
      engine::Log("replay " + engine::EscapeForLog(options.replay) + ": cannot be read (" + error + ")");
      return 2;
    }
    if (!ParseReplay(text, events, error)) {
      engine::Log("replay " + engine::EscapeForLog(options.replay) + ": " + error);
      return 2;
    }
    e.AddSystem(std::make_shared<ReplaySystem>(std::move(events)));
  }
  if (!options.record.empty()) {
    auto recorder = std::make_shared<RecordSystem>(options.record);
    if (!recorder->ok()) {
      engine::Log("record " + engine::EscapeForLog(options.record) + ": cannot be written (" + recorder->why() + ")");
      return 2;
    }
    e.AddSystem(recorder);
  }

  engine::draw::RegisterBuiltinPictures();
  profile.Mark("pictures");
  Devices devices(e, options, sideFiles.windowMemory);
  if (!devices.ok()) return 1;
  AddDesktopCheck(e);
  profile.Mark("window and devices");
  clips.join();
  if (java.joinable()) java.join();
  profile.Mark("sounds and Java, the rest");

  e.LoadScene(FirstScene(e, options, files));
  if (options.play) stage_start::StartStageOnceTitleIsUp(e, *options.play);
  for (long frame = 0; !e.quitRequested() && (!options.frames || frame < *options.frames); ++frame) {
    e.Frame(devices.NextFrameStep(e));
    // Headless frames run as fast as they can: what the AdMob thread was handed in a frame
    // is delivered before the next one, so the same input always plays the same.
    if (options.headless)
      if (auto* admob = e.GetSystem<engine::sim::AdMobSim>()) admob->WaitIdle();
    // Ads are drawn over the first scene and every later one.
    if (frame == 0) engine::sim::AdOverlay::Install();
    // Scenes load at the start of a frame, so the frame that has the title drew it.
    if (profile.enabled() && e.GetScene("main")) profile.TitleDrawn();
    // A stage opened alone brings up the menus itself; one that did not load, or has no
    // InGameManager to do it, cannot.
    if (frame == 1 && options.stage && !e.GetScene("main")) {
      engine::Scene* stage = e.GetScene(stages::SceneName(*options.stage));
      if (!stage)
        engine::Log("--stage " + std::to_string(*options.stage) + ": the stage did not load; opening the title");
      if (!stage || RefuseStageWithoutManager(*stage)) e.LoadScene("main");
    }
  }
  if (!options.screenshot.empty()) devices.SaveScreenshot(options.screenshot);
  devices.RememberWindow();

  e.prefs().Flush();
  if (!options.dump.empty()) {
    engine::OutFile out(options.dump, engine::OutFile::Mode::Replace, engine::OutFile::Whose::Player);
    if (!out.Write(DumpState(e) + '\n')) {
      engine::Log("dump " + engine::EscapeForLog(options.dump) + ": cannot be written (" + out.why() + ")");
      return 2;
    }
  }
  return 0;
}

}  // namespace app
