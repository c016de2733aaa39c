/*
 * Scales each turn by frame time, keeping the speed independent of frame rate.
 */
#include "gameplay/SimpleRotator.h"

void SimpleRotator::Update() { transform().RotateAround(engine::Vector3::Up(), speed * engine::time::deltaTime()); }
