#include "platform/audio.h"
#include "platform/render.h"

namespace engine {

void RegisterRenderComponents() {
  RegisterComponent<Camera>("Camera");
  RegisterComponent<MeshRenderer>("MeshRenderer");
  RegisterComponent<LineRenderer>("LineRenderer");
  RegisterComponent<ParticleBurst>("ParticleBurst");
  RegisterComponent<Animation>("Animation");
}

void RegisterAudioComponents() {
  RegisterComponent<AudioClip>("AudioClip");
  RegisterComponent<AudioSource>("AudioSource");
  RegisterComponent<AudioListener>("AudioListener");
}

}  // namespace engine
