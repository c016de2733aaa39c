#include <map>
#include <mutex>
#include <set>

#include "platform/audio.h"

namespace engine::audio {

namespace {

struct ClipLibrary {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const ClipData>, std::less<>> clips;
  std::set<std::string, std::less<>> expected;
};

ClipLibrary& Library() {
  static ClipLibrary library;
  return library;
}

void Keep(std::shared_ptr<const ClipData> clip) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  if (auto it = lib.expected.find(clip->name); it != lib.expected.end()) lib.expected.erase(it);
  lib.clips[clip->name] = std::move(clip);
}

}  // namespace

ClipData::ClipData(std::string name, std::vector<float> samples)
    : name(std::move(name)), frames_(samples.size()), samples_(std::move(samples)) {
  std::call_once(rendered_, [] {});
}

ClipData::ClipData(std::string name, std::size_t frames, Render render)
    : name(std::move(name)), frames_(frames), render_(std::move(render)) {}

const std::vector<float>& ClipData::samples() const {
  std::call_once(rendered_, [this] {
    samples_ = render_();
    render_ = nullptr;
    // A renderer that breaks its promise is a fault of ours; the length already told keeps
    // its word, with silence or a cut.
    samples_.resize(frames_, 0.0f);
  });
  return samples_;
}

void RegisterClip(std::string name, std::vector<float> samples) {
  Keep(std::make_shared<ClipData>(std::move(name), std::move(samples)));
}

void RegisterClip(std::string name, std::size_t frames, ClipData::Render render) {
  Keep(std::make_shared<ClipData>(std::move(name), frames, std::move(render)));
}

void ExpectClip(std::string name) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  lib.expected.insert(std::move(name));
}

std::shared_ptr<const ClipData> FindClip(std::string_view name) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  auto it = lib.clips.find(name);
  return it == lib.clips.end() ? nullptr : it->second;
}

std::shared_ptr<const ClipData> FindClip(std::string_view name, bool& expected) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  // A clip being made elsewhere is not handed out meanwhile, even where a version of it
  // that renders on first use is registered: its first sound would wait for the render.
  expected = lib.expected.contains(name);
  if (expected) return nullptr;
  auto it = lib.clips.find(name);
  return it == lib.clips.end() ? nullptr : it->second;
}

}  // namespace engine::audio
