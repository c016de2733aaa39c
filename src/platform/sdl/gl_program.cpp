#include "platform/sdl/gl_program.h"

#include <vector>

#include "platform/engine.h"

namespace engine::sdl {

// Shapes in their own space; the fragment works in world units across the shape's face
// (u_size is the face's world size), which is where edges, bevels and cues are measured.
// Built twice: plain shapes skip the cue, rim and flat code (WITH_CUES undefined), which a
// software renderer would otherwise run for every pixel of every shape.
const ShaderSource kMeshShader{"mesh",
                               R"(layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
uniform mat4 u_viewProjection;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform int u_flat;
uniform int u_cue;
out vec3 v_normal;
out vec3 v_local;
void main() {
  v_normal = u_normalMatrix * a_normal;
  v_local = a_position;
  vec3 p = a_position;
  // A hazard's plate (teeth or X marks) stands just in front of other plates, so a deadly
  // piece that moves through a zone shows over it.
  if (u_flat != 0) p.z = u_cue == 6 || u_cue == 7 ? 0.45 : 0.5;
  gl_Position = u_viewProjection * u_model * vec4(p, 1.0);
}
)",
                               R"(in vec3 v_normal;
in vec3 v_local;
uniform vec4 u_color;
uniform vec3 u_towardsLight;
uniform mat3 u_normalMatrix;
uniform vec2 u_size;
uniform vec2 u_half;
uniform int u_cue;
uniform vec4 u_cueColor;
uniform vec2 u_cueDir;
uniform float u_cueShift;
uniform float u_cueSpeed;
uniform int u_cueLevel;
uniform int u_flat;
uniform vec4 u_rimColor;
layout(location = 0) out vec4 o_color;

#ifdef WITH_CUES
float Band(float x, float width) { return step(fract(x), width); }

// A solid arrow one unit long pointing +x (x and y from -0.5 to 0.5): a wide head and a
// shaft, a shape of its own even when it is only a few pixels across.
float Arrow(vec2 q) {
  float head = step(0.0, q.x) * step(q.x, 0.5) * step(abs(q.y), 0.9 * (0.5 - q.x));
  float shaft = step(-0.5, q.x) * step(q.x, 0.02) * step(abs(q.y), 0.14);
  return max(head, shaft);
}

// A V stroke pointing +x with its tip at x = 0, `width` thick, `reach` to each side.
float Chevron(vec2 q, float width, float reach) { return step(abs(-q.x - abs(q.y)), width) * step(abs(q.y), reach); }

// Where the cell of `size` lies along x that holds x, counted from the cell's middle.
float InCell(float x, float size) { return (fract(x / size) - 0.5) * size; }

// How much of the cue covers this point, 0 or 1; p in world units from the face's centre.
float Cue(vec2 p, vec2 halfSize, float edge) {
  vec2 d = u_cueDir;
  vec2 across = vec2(-d.y, d.x);
  float a = dot(p, d), b = dot(p, across);
  // The face's half sizes along the cue's direction and across it.
  float ha = abs(d.x) * halfSize.x + abs(d.y) * halfSize.y;
  float hb = abs(d.y) * halfSize.x + abs(d.x) * halfSize.y;
  float rim = min(0.12, 0.3 * min(halfSize.x, halfSize.y));
  if (u_cue == 1) {
    // As long as the gate is deep, as many side by side as fit; a small gate gets one.
    float room = 2.0 * (ha - rim), side = 2.0 * (hb - rim);
    float len = clamp(room - 0.06, 0.12, 1.1);
    float along = room / max(1.0, floor(room / (len * 1.4)));
    float apart = side / max(1.0, floor(side / (len * 1.35)));
    vec2 q = vec2(InCell(a + ha - rim - u_cueShift, along), InCell(b + hb - rim, apart)) / len;
    return Arrow(q) * step(rim, edge);
  }
  if (u_cue == 2) {
    // Lines 0.9 apart, each 2.4 long with its heads; a stronger wind has more heads.
    float lane = floor(b / 0.9);
    float offset = fract(sin(lane * 12.9898) * 43758.5453);
    float v = InCell(b, 0.9);
    float x = fract((a - u_cueShift) / 2.4 + offset) * 2.4;
    float ink = step(x, 1.5) * step(abs(v), 0.06);
    for (int k = 0; k < 3; ++k)
      if (k < u_cueLevel) ink = max(ink, Chevron(vec2(x - (1.55 - 0.3 * float(k)), v), 0.08, 0.26));
    return ink * step(0.14, edge);
  }
  if (u_cue == 3) {
    // Rows of chevrons on the long axis, mirrored about the centre.
    bool wide = halfSize.x >= halfSize.y;
    float l = abs(wide ? p.x : p.y), w = wide ? p.y : p.x;
    float v = InCell(w + 0.5, 1.0);
    float x = InCell(l - u_cueShift, 0.8);
    float ink = Chevron(vec2(u_cueSpeed < 0.0 ? -x : x, v), 0.11, 0.34);
    return ink * step(0.25, l) * step(0.14, edge);
  }
  if (u_cue == 4) return (step(0.16, edge) - step(0.26, edge)) + (step(0.36, edge) - step(0.44, edge));
  if (u_cue == 5) {
    vec2 q = fract(p / 0.6) - 0.5;
    return step(length(q), 0.2) * step(0.16, edge);
  }
  if (u_cue == 6) {
    // Teeth standing on the nearest edge, 0.5 units apart.
    bool onSide = halfSize.x - abs(p.x) < halfSize.y - abs(p.y);
    float along = onSide ? p.y : p.x;
    float tooth = 1.0 - abs(fract(along / 0.5) * 2.0 - 1.0);
    return step(edge, 0.34 * tooth + 0.02);
  }
  if (u_cue == 7) {
    // X marks centred on the face, as many as fit across its narrow side.
    float size = clamp(2.0 * (min(halfSize.x, halfSize.y) - rim), 0.5, 1.0);
    vec2 q = vec2(InCell(p.x + 0.5 * size, size), InCell(p.y + 0.5 * size, size)) / size;
    float stroke = min(abs(q.x - q.y), abs(q.x + q.y)) * 0.7071;
    return step(stroke, 0.07) * step(max(abs(q.x), abs(q.y)), 0.3) * step(rim, edge);
  }
  return 0.0;
}
#endif

void main() {
  vec2 p = v_local.xy * u_size;
  float edge = min(u_half.x - abs(p.x), u_half.y - abs(p.y));
  vec3 c = u_color.rgb;
#ifdef WITH_CUES
  if (u_cue != 0) c = mix(c, u_cueColor.rgb, Cue(p, u_half, edge) * u_cueColor.a);
  if (u_flat == 0) {
#else
  {
#endif
    vec3 n = normalize(v_normal);
    // Front faces lean towards their nearest edge over the last 0.16 units, so the light
    // picks out a bevel and every block of a piece shows its own outline.
    if (v_local.z < -0.49 && edge < 0.16) {
      bool onSide = u_half.x - abs(p.x) < u_half.y - abs(p.y);
      vec3 outwards = onSide ? u_normalMatrix[0] * sign(p.x) : u_normalMatrix[1] * sign(p.y);
      n = normalize(n + normalize(outwards) * (1.0 - edge / 0.16) * 1.2);
    }
    float diffuse = max(dot(n, u_towardsLight), 0.0);
    // The ambient part keeps a face turned from the light (a turning bar's side) clear of
    // a dark backdrop.
    c *= 0.55 + 0.5 * diffuse;
  }
#ifdef WITH_CUES
  if (u_rimColor.a > 0.0) {
    // A thin piece keeps most of its face: the rim narrows with it. The rim's dark outer
    // line parts it from a backdrop of the same hue.
    float rim = min(0.12, 0.3 * min(u_half.x, u_half.y));
    if (edge < rim) c = edge < rim * 0.3 ? vec3(0.04, 0.03, 0.05) : u_rimColor.rgb;
  }
#endif
  o_color = vec4(c, u_color.a);
}
)"};

// A sphere as a disc that faces the viewer: the quad's corners are at (+-1, +-1) times
// u_outer radii; inside one radius the disc is shaded as a ball in the camera's frame,
// outside it (to u_outer) it is a glow ring. u_pass 0 draws the ball, 1 the ring.
const ShaderSource kBallShader{"ball",
                               R"(layout(location = 0) in vec2 a_corner;
uniform vec3 u_centre;
uniform vec2 u_extent;
out vec2 v_corner;
void main() {
  v_corner = a_corner;
  gl_Position = vec4(u_centre.xy + a_corner * u_extent, u_centre.z, 1.0);
}
)",
                               R"(in vec2 v_corner;
uniform vec4 u_color;
uniform vec3 u_towardsLight;
uniform float u_outer;
uniform int u_pass;
uniform int u_cue;
uniform vec4 u_cueColor;
uniform vec4 u_glowColor;
layout(location = 0) out vec4 o_color;
void main() {
  vec2 q = v_corner * u_outer;
  // A size pickup (cue 8 or 9) is a cut gem, a square on its corner, so that it never
  // passes for a ball; its outline is measured the same way.
  bool gem = u_cue == 8 || u_cue == 9;
  float d = gem ? abs(q.x) + abs(q.y) : length(q);
  if (u_pass == 0) {
    if (d > 1.0) discard;
    // A see-through sphere is a glow: unlit, thinning out towards its edge.
    if (u_color.a < 1.0) {
      o_color = vec4(u_color.rgb, u_color.a * (1.0 - d * d));
      return;
    }
    vec3 c;
    if (gem) {
      // Flat facets: a table in the middle and four sloping faces, lit like the pieces.
      vec3 n = d < 0.55 ? vec3(0.0, 0.0, -1.0) : normalize(vec3(sign(q.x) * 0.6, sign(q.y) * 0.6, -0.55));
      c = u_color.rgb * (0.55 + 0.5 * max(dot(n, u_towardsLight), 0.0));
      if (abs(d - 0.55) < 0.04 || d > 0.93) c *= 0.55;
      q /= 0.8;
    } else {
      vec3 n = vec3(q, -sqrt(max(1.0 - d * d, 0.0)));
      float diffuse = max(dot(n, u_towardsLight), 0.0);
      vec3 h = normalize(u_towardsLight + vec3(0.0, 0.0, -1.0));
      float highlight = pow(max(dot(n, h), 0.0), 64.0);
      c = u_color.rgb * (0.42 + 0.62 * diffuse) + vec3(0.85) * highlight;
      // A darker edge gives the ball its outline against any backdrop.
      c *= 1.0 - 0.35 * smoothstep(0.8, 1.0, d);
    }
    float glyph = 0.0;
    if (u_cue == 8) glyph = max(step(abs(q.x), 0.14) * step(abs(q.y), 0.55), step(abs(q.y), 0.14) * step(abs(q.x), 0.55));
    if (u_cue == 9) glyph = step(abs(q.y), 0.14) * step(abs(q.x), 0.55);
    c = mix(c, u_cueColor.rgb, glyph * u_cueColor.a);
    o_color = vec4(c, u_color.a);
  } else {
    if (d <= 1.0 || d > u_outer) discard;
    float ring = (d - 1.0) / (u_outer - 1.0);
    // A thin dark line first, then the glow fading out.
    if (ring < 0.18) o_color = vec4(0.04, 0.04, 0.08, 0.9);
    else o_color = vec4(u_glowColor.rgb, u_glowColor.a * (1.0 - (ring - 0.18) / 0.82));
  }
}
)"};

// Draws textured triangles whose corners carry their own position, texture coordinates and colour.
// The attribute numbers 0, 1 and 2 must match the layout that GlRenderer::Init sets up for
// SpriteVertex. The texture is multiplied by the corner colour, so a white texture gives plain
// coloured shapes. One matrix serves both uses: world to screen for lines and particles, canvas to
// screen for the UI.
const ShaderSource kSpriteShader{"sprite",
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

// The define goes in front of the body as ordinary text, and WithVersion later puts the version
// line before both. The two statics are built on the first call and live until the program ends:
// source.fragment points into the string, so the string is declared first and must never be
// changed.
const ShaderSource& MeshWithCuesShader() {
  static const std::string fragment = std::string("#define WITH_CUES\n") + kMeshShader.fragment;
  static const ShaderSource source{"mesh with cues", kMeshShader.vertex, fragment.c_str()};
  return source;
}

// Joins the version line and the body into a new string. The body must not bring a version line of
// its own, since GLSL accepts one only ahead of all other code.
std::string WithVersion(const char* body, bool gles) {
  // GLSL ES gives fragment shaders no default float precision, and its default int precision
  // differs between the two stages. Setting both to highp makes uniforms that both stages declare,
  // such as u_flat, agree in precision, without which the program would not link.
  return std::string(gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") +
         body;
}

namespace {

// Returns a compiled shader, which the caller has to delete, or 0 after logging the driver's
// message. The name serves the log line alone. GL copies the source text during glShaderSource, so
// the temporary string passed in may go as soon as this returns.
GLuint Compile(GLenum kind, const std::string& text, const char* name) {
  GLuint shader = glCreateShader(kind);
  const char* src = text.c_str();
  // The null in place of a length array tells GL that the text ends at its zero byte.
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing zero in the length. With no log at all the length is 0, and the single
    // zero byte kept here still makes log.data() a valid empty string.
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

// Both stages are compiled before either result is looked at, so one call reports the errors of
// both. The caller owns the program that comes back.
GLuint BuildProgram(const ShaderSource& source, bool gles) {
  GLuint vs = Compile(GL_VERTEX_SHADER, WithVersion(source.vertex, gles), source.name);
  GLuint fs = Compile(GL_FRAGMENT_SHADER, WithVersion(source.fragment, gles), source.name);
  // One stage may have compiled while the other failed; the good one is deleted here, because no
  // program will take it over.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it. GL frees it together with the program, so nobody
  // has to keep the two ids, and the failure path below needs to delete the program alone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // A longer link log is cut to 1023 characters and a closing zero.
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    engine::Log(std::string("Renderer: the ") + source.name + " shaders do not link: " + engine::EscapeForLog(log));
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace engine::sdl
