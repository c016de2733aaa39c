#include "app/game.h"

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/components.h"
#include "app/desktop_check.h"
#include "app/devices.h"
#include "app/frame_profile.h"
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
std::string FirstScene(engine::Engine& e, const GameOptions& options, const GameFiles& files, const Devices& devices) {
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
  host->SetGameWindowPlace([&devices] { return devices.windowPlace(); });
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

// What a run holds from boot to shutdown. The members go in reverse order: the devices
// before the engine they serve, the log file last.
struct Run {
  // Before any thread starts: no later change of the working directory (the JVM's, a
  // library's) can make a path of the command line name another file.
  explicit Run(const GameOptions& given) : options(WithAbsolutePaths(given)), profile(options.profileStartup) {}
  const GameOptions options;
  StartupProfile profile;
  std::shared_ptr<void> logToken;
  GameFiles files;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<Devices> devices;
  std::jthread music;  // makes the music while the game starts
};

void OpenLogFile(Run& run) {
  if (run.options.log.empty()) return;
  auto sink = std::make_shared<FileLogSink>(run.options.log);
  if (sink->file().ok()) {
    run.logToken = engine::AddLogSink(sink);
  } else {
    engine::Log("log: " + engine::EscapeForLog(run.options.log) + " " + sink->file().why() + "; not written");
  }
}

// The recorded input to play and the file to record into, as the command line names them.
// An exit code when either cannot be used.
std::optional<int> AddInputFiles(engine::Engine& e, const GameOptions& options) {
  if (!options.replay.empty()) {
    std::string text, error;
    std::vector<ReplayEvent> events;
    if (!engine::ReadFile(options.replay, text, kMaxReplayBytes, error)) {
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
  return std::nullopt;
}

// Start-up: the log file, the game files, the engine with its store, Java and systems, the
// input files, the window and devices. An exit code when the run cannot start.
std::optional<int> Boot(Run& run) {
  const GameOptions& options = run.options;
  OpenLogFile(run);
  std::optional<GameFiles> found = FindGameFiles(RunningProgramDir());
  if (!found && options.assets.empty()) {
    engine::Log("Game files: none beside the program in " + engine::EscapeForLog(RunningProgramDir().string()) +
                " (no ../share/twinorbs there); --assets names the asset folder");
    return 1;
  }
  run.files = found.value_or(GameFiles{});
  if (!options.assets.empty()) run.files.assets = options.assets;
  engine::Log("Game files: " + engine::EscapeForLog(run.files.Describe()));

  run.engine = std::make_unique<engine::Engine>(engine::EngineConfig{run.files.assets});
  engine::Engine& e = *run.engine;
  RegisterGameComponents();
  run.profile.Mark("engine");
  const std::filesystem::path storePath =
      options.store ? std::filesystem::path(*options.store) : engine::SqliteStore::DefaultPath();
  auto store = engine::SqliteStore::Open(storePath);
  e.SetPrefs(store);
  if (auto sqlite = std::dynamic_pointer_cast<engine::SqliteStore>(store))
    e.AddSystem(std::make_shared<engine::SqliteStoreRetry>(sqlite));
  const SideFiles sideFiles = SideFilesFor(storePath, engine::SqliteStore::DefaultPath().parent_path(),
                                           dynamic_cast<engine::SqliteStore*>(store.get()) == nullptr);
  run.profile.Mark("save file");
  {
    engine::java::Settings java;
    java.enabled = !options.noJava;
    java.classPath = {run.files.javaClassPath.string()};
    engine::java::Configure(java);
  }
  // The sounds are worked out and the JVM starts on threads of their own while the window
  // opens: none of the three needs another, and all but the music are done before the first
  // scene loads. The music takes longer than the rest of the start together; in a window
  // it begins once it is made (headless, every run plays the same from the first frame).
  const engine::sim::AdProfile ads = engine::sim::AdProfile::Named(options.ads).value_or(engine::sim::AdProfile{});
  std::jthread clips([&run] {
    sound::synth::RegisterGameClips();
    // A headless run only keeps time and never needs a sample.
    if (!run.options.headless) run.music = sound::synth::RenderGameClipsMusicLater();
  });
  std::jthread java;
  if (!options.noJava)
    java = std::jthread([ads, headless = options.headless] {
      if (engine::java::Available()) ConnectVexaToDesktop(ads, headless);
    });
  AddGameSystems(e, store, sideFiles.analytics, ads);
  if (options.headless && !options.noJava) e.AddSystem(VexaGameClock());
  run.profile.Mark("game systems");
  if (std::optional<int> bad = AddInputFiles(e, options)) return bad;

  engine::draw::RegisterBuiltinPictures();
  run.profile.Mark("pictures");
  run.devices = std::make_unique<Devices>(e, options, sideFiles.windowMemory);
  if (!run.devices->ok()) return 1;
  AddDesktopCheck(e);
  run.profile.Mark("window and devices");
  clips.join();
  if (java.joinable()) java.join();
  run.profile.Mark("sounds and Java, the rest");
  return std::nullopt;
}

// A step the loop takes after every frame, given the frame's number (from 0).
using AfterFrame = std::function<void(engine::Engine&, long frame)>;

// What the loop does after each frame beside the engine's own systems, in this order; each
// step is the one place its special frame is handled.
std::vector<AfterFrame> AfterFrameSteps(Run& run) {
  std::vector<AfterFrame> steps;
  // Headless frames run as fast as they can: what the AdMob thread was handed in a frame
  // is delivered before the next one, so the same input always plays the same.
  if (run.options.headless)
    steps.push_back([](engine::Engine& e, long) {
      if (auto* admob = e.GetSystem<engine::sim::AdMobSim>()) admob->WaitIdle();
    });
  // Ads are drawn over the first scene and every later one.
  steps.push_back([](engine::Engine&, long frame) {
    if (frame == 0) engine::sim::AdOverlay::Install();
  });
  // Scenes load at the start of a frame, so the frame that has the title drew it.
  if (run.profile.enabled())
    steps.push_back([&profile = run.profile](engine::Engine& e, long) {
      if (e.GetScene("main")) profile.TitleDrawn();
    });
  // A stage opened alone brings up the menus itself; one that did not load, or has no
  // InGameManager to do it, cannot.
  if (const std::optional<int> alone = run.options.stage)
    steps.push_back([n = *alone](engine::Engine& e, long frame) {
      if (frame != 1 || e.GetScene("main")) return;
      engine::Scene* stage = e.GetScene(stages::SceneName(n));
      if (!stage) engine::Log("--stage " + std::to_string(n) + ": the stage did not load; opening the title");
      if (!stage || StageLoadGuard::RefuseStageWithoutManager(*stage)) e.LoadScene("main");
    });
  return steps;
}

// Opens the first scene and runs frames until the game quits or --frames are done.
void FrameLoop(Run& run) {
  engine::Engine& e = *run.engine;
  const std::vector<AfterFrame> steps = AfterFrameSteps(run);
  e.LoadScene(FirstScene(e, run.options, run.files, *run.devices));
  if (run.options.play) stage_start::StartStageOnceTitleIsUp(e, *run.options.play);
  FrameProfile profile(run.options.profileFrames);
  for (long frame = 0; !e.quitRequested() && (!run.options.frames || frame < *run.options.frames); ++frame) {
    const float step = run.devices->NextFrameStep(e);  // in a window, waits for the frame's time
    profile.FrameStarts();
    e.Frame(step);
    for (const AfterFrame& after : steps) after(e, frame);
    profile.FrameEnds(frame);
  }
  profile.Print();
}

// The screenshot, the window's place, the save and the dump. The exit code of the run.
int Shutdown(Run& run) {
  const GameOptions& options = run.options;
  if (!options.screenshot.empty()) run.devices->SaveScreenshot(options.screenshot);
  run.devices->RememberWindow();
  run.engine->prefs().Flush();
  if (!options.dump.empty()) {
    engine::OutFile out(options.dump, engine::OutFile::Mode::Replace, engine::OutFile::Whose::Player);
    if (!out.Write(DumpState(*run.engine) + '\n')) {
      engine::Log("dump " + engine::EscapeForLog(options.dump) + ": cannot be written (" + out.why() + ")");
      return 2;
    }
  }
  return 0;
}

}  // namespace

int RunGame(const GameOptions& given) {
  Run run(given);
  if (std::optional<int> failed = Boot(run)) return *failed;
  FrameLoop(run);
  return Shutdown(run);
}

}  // namespace app
