// Shader programs. Every shader is written once, in the common part of GLSL 3.30 core and
// GLSL ES 3.00, and gets the version line of the context it is built for.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine::sdl {

struct ShaderSource {
  const char* name;
  const char* vertex;    // body without a #version line
  const char* fragment;  // body without a #version line
};

// The renderer's programs: lit solid shapes with their cues, spheres drawn as round
// discs, and textured coloured triangles (lines, particles, pictures and text).
extern const ShaderSource kMeshShader;
extern const ShaderSource kBallShader;
// The mesh program for shapes that show a cue, a rim or lie flat.
const ShaderSource& MeshWithCuesShader();
extern const ShaderSource kSpriteShader;

// The full source for a context: desktop GL 3.3 core or GLES 3.0.
std::string WithVersion(const char* body, bool gles);

// Compiles and links; 0 with one log line naming the shader when that fails. Needs a
// current context.
GLuint BuildProgram(const ShaderSource& source, bool gles);

}  // namespace engine::sdl
