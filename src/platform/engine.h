// The engine core: scenes of game objects with components, the frame loop, time,
// stepped routines, delayed calls and the log. Game code is written against this
// header and the other platform headers only.
//
// Each concept has a header of its own under platform/engine/; the frame order and the
// threading rule are written in platform/engine/core.h. Debug builds assert on programmer
// errors (a component added twice, a system that is null, a frame of negative length);
// bad data is never one of them: it gets a log line and a safe default.
#pragma once

#include "platform/engine/behaviour.h"
#include "platform/engine/component.h"
#include "platform/engine/core.h"
#include "platform/engine/fields.h"
#include "platform/engine/file.h"
#include "platform/engine/game_object.h"
#include "platform/engine/layers.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/system.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/engine/url.h"
