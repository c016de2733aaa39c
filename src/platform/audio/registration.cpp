/*
 * Ties each audio component type to the name it is registered under.
 */
#include "platform/audio.h"

namespace engine {

void RegisterAudioComponents() {
  RegisterComponent<AudioClip>("AudioClip");
  RegisterComponent<AudioSource>("AudioSource");
  RegisterComponent<AudioListener>("AudioListener");
}

}  // namespace engine
