// The desktop renderer reaches OpenGL through libepoxy; in the browser the same calls are
// OpenGL ES 3.0, which emscripten maps onto WebGL 2. This header stands in for epoxy's.
#pragma once

#include <GLES3/gl3.h>
