/*
 * Sets the engine's target frame rate when the component starts.
 */
#include "gameplay/FrameRate.h"

void FrameRate::Start() { engine::Current().SetTargetFrameRate(kTargetFrameRate); }
