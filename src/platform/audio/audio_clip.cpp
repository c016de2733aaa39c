#include <mutex>
#include <set>

#include "platform/audio.h"

namespace engine {

std::shared_ptr<const audio::ClipData> AudioClip::data() const {
  bool coming;
  return data(coming);
}

std::shared_ptr<const audio::ClipData> AudioClip::data(bool& coming) const {
  auto clip = audio::FindClip(sound, coming);
  if (!clip && !coming) {
    // Once per name: a missing sound is a scene mistake, not something to repeat per play.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(sound).second) Log("AudioClip: no sound named '" + EscapeForLog(sound) + "'; it stays silent");
  }
  return clip;
}

float AudioClip::length() const {
  auto clip = data();
  return clip ? clip->length() : 0.0f;
}

void AudioClip::Describe(Fields& f) { f("sound", sound); }

}  // namespace engine
