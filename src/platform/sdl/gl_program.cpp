#include "platform/sdl/gl_program.h"

#include <vector>

#include "platform/engine.h"

namespace sdl {

const ShaderSource kMeshShader{
    "mesh",
    R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
out vec3 v_normal;
void main() {
  v_normal = u_normalMatrix * a_normal;
  gl_Position = u_viewProjection * u_model * vec4(a_position, 1.0);
}
)",
    R"(in vec3 v_normal;
uniform vec4 u_color;
uniform vec3 u_towardsLight;
layout(location = 0) out vec4 o_color;
void main() {
  float diffuse = max(dot(normalize(v_normal), u_towardsLight), 0.0);
  o_color = vec4(u_color.rgb * (0.45 + 0.55 * diffuse), u_color.a);
}
)"};

const ShaderSource kSpriteShader{
    "sprite",
    R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_matrix * vec4(a_position, 1.0);
}
)",
    R"(in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
layout(location = 0) out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
}
)"};

std::string WithVersion(const char* body, bool gles) {
  return std::string(gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n") + body;
}

namespace {

GLuint Compile(GLenum kind, const std::string& text, const char* name) {
  GLuint shader = glCreateShader(kind);
  const char* src = text.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    engine::Log(std::string("Renderer: the ") + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + engine::EscapeForLog(log.data()));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint BuildProgram(const ShaderSource& source, bool gles) {
  GLuint vs = Compile(GL_VERTEX_SHADER, WithVersion(source.vertex, gles), source.name);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, WithVersion(source.fragment, gles), source.name);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    engine::Log(std::string("Renderer: the ") + source.name + " shaders do not link: " + engine::EscapeForLog(log));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace sdl
