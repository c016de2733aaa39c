#include "sound/sound_components.h"

#include "sound/SoundManager.h"

void sound::RegisterSoundComponents() { engine::RegisterComponent<SoundManager>("SoundManager", -100); }
