#include "app/components.h"

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "shell/ShellComponents.h"
#include "sound/SoundComponents.h"
#include "ads/AdControll.h"
#include "ads/vexa/GuideMain.h"
#include "gameplay/GameplayComponents.h"
#include "platform/physics.h"
#include "services/ServiceComponents.h"

namespace app {

void RegisterGameComponents() {
  // The engine registers its own types; each module adds its registration call here.
  engine::RegisterRenderComponents();
  engine::RegisterAudioComponents();
  ui::RegisterComponents();
  RegisterSoundComponents();
  RegisterShellComponents();
  engine::RegisterComponent<AdControll>("AdControll");
  engine::RegisterComponent<GuideMain>("GuideMain");
  engine::RegisterPhysicsComponents();
  RegisterGameplayComponents();
  RegisterServiceComponents();
}

}  // namespace app
