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

}  // namespace

void RegisterClip(std::string name, std::vector<float> samples) {
  auto clip = std::make_shared<ClipData>(ClipData{name, std::move(samples)});
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  if (auto it = lib.expected.find(name); it != lib.expected.end()) lib.expected.erase(it);
  lib.clips[std::move(name)] = std::move(clip);
}

void ExpectClip(std::string name) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  lib.expected.insert(std::move(name));
}

std::shared_ptr<const ClipData> FindClip(std::string_view name) {
  bool expected;
  return FindClip(name, expected);
}

std::shared_ptr<const ClipData> FindClip(std::string_view name, bool& expected) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  auto it = lib.clips.find(name);
  expected = it == lib.clips.end() && lib.expected.contains(name);
  return it == lib.clips.end() ? nullptr : it->second;
}

}  // namespace engine::audio
