#pragma once

// Registers the sound manager for scene files. Its first-frame set-up runs before every
// other behaviour's, so the music the controller asks for on its own first frame is heard.
namespace sound {
void RegisterSoundComponents();
}  // namespace sound
