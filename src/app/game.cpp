#include "app/game.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "app/components.h"
#include "app/replay.h"
#include "platform/sqlite/sqlite_store.h"

namespace app {

namespace {

constexpr float kHeadlessFrameStep = 1.0f / 60.0f;

class FileLogSink final : public engine::LogSink {
 public:
  explicit FileLogSink(const std::string& path) : out_(path, std::ios::app) {}
  bool ok() const { return bool(out_); }
  void Write(std::string_view line) override { out_ << line << '\n' << std::flush; }

 private:
  std::ofstream out_;
};

bool ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

std::string DumpState(const engine::Engine& e) {
  nlohmann::json state = nlohmann::json::parse(e.DumpScenes());
  nlohmann::json store = nlohmann::json::object();
  for (const auto& [key, value] : e.prefs().entries())
    std::visit([&](const auto& v) { store[key] = v; }, value);
  state["store"] = std::move(store);
  return state.dump(1);
}

int RunGame(const GameOptions& options) {
  std::shared_ptr<void> logToken;
  if (!options.log.empty()) {
    auto sink = std::make_shared<FileLogSink>(options.log);
    if (sink->ok()) {
      logToken = engine::AddLogSink(sink);
    } else {
      engine::Log("log: cannot write " + options.log);
    }
  }

  engine::Engine e({options.assets.empty() ? std::filesystem::path(TWINORBS_ASSET_DIR)
                                           : std::filesystem::path(options.assets)});
  RegisterGameComponents();
  e.SetPrefs(engine::SqliteStore::Open(options.store.empty() ? engine::SqliteStore::DefaultPath()
                                                               : std::filesystem::path(options.store)));

  if (!options.replay.empty()) {
    std::string text, error;
    std::vector<ReplayEvent> events;
    if (!ReadText(options.replay, text)) {
      engine::Log("replay " + options.replay + ": cannot be read");
      return 2;
    }
    if (!ParseReplay(text, events, error)) {
      engine::Log("replay " + options.replay + ": " + error);
      return 2;
    }
    e.AddSystem(std::make_shared<ReplaySystem>(std::move(events)));
  }
  if (!options.record.empty()) {
    auto recorder = std::make_shared<RecordSystem>(options.record);
    if (!recorder->ok()) {
      engine::Log("record " + options.record + ": cannot be written");
      return 2;
    }
    e.AddSystem(recorder);
  }

  e.LoadScene(options.scene);
  for (long frame = 0; !e.quitRequested() && (!options.frames || frame < *options.frames); ++frame)
    e.Frame(kHeadlessFrameStep);

  e.prefs().Flush();
  if (!options.dump.empty()) {
    std::ofstream out(options.dump);
    out << DumpState(e) << '\n';
    if (!out) {
      engine::Log("dump " + options.dump + ": cannot be written");
      return 2;
    }
  }
  return 0;
}

}  // namespace app
