/*
 * Registers SoundManager for scene files with an order of -100.
 */
#include "sound/SoundComponents.h"

#include "sound/SoundManager.h"

void RegisterSoundComponents() { engine::RegisterComponent<SoundManager>("SoundManager", -100); }
