/*
 * Keeps clips by name in one map for the whole process, under a mutex. Lookups share ownership, so
 * a replaced clip lives on while someone holds it.
 */
#include <map>
#include <mutex>

#include "platform/audio.h"

namespace engine::audio {

namespace {

struct ClipLibrary {
  std::mutex mutex;
  // The transparent std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::shared_ptr<const ClipData>, std::less<>> clips;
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
  lib.clips[std::move(name)] = std::move(clip);
}

std::shared_ptr<const ClipData> FindClip(std::string_view name) {
  ClipLibrary& lib = Library();
  std::lock_guard lock(lib.mutex);
  auto it = lib.clips.find(name);
  return it == lib.clips.end() ? nullptr : it->second;
}

}  // namespace engine::audio
