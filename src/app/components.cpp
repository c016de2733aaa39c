#include "app/components.h"

#include "ads/AdControll.h"
#include "ads/vexa/GuideMain.h"
#include "gameplay/gameplay_components.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "services/service_components.h"
#include "shell/shell_components.h"
#include "sound/sound_components.h"

namespace app {

void RegisterGameComponents() {
  // The engine registers its own types; each module adds its registration call here.
  engine::RegisterRenderComponents();
  engine::RegisterAudioComponents();
  ui::RegisterComponents();
  sound::RegisterSoundComponents();
  shell::RegisterShellComponents();
  engine::RegisterComponent<AdControll>("AdControll");
  engine::RegisterComponent<GuideMain>("GuideMain");
  engine::RegisterPhysicsComponents();
  gameplay::RegisterGameplayComponents();
  services::RegisterServiceComponents();
}

}  // namespace app
