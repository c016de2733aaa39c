#include "platform/sdl/renderer.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/gl_program.h"
#include "platform/sdl/meshes.h"

namespace engine::sdl {

namespace {

// Uploads the smaller levels of a texture whose level 0 is `rgba`, each texel the mean of
// the 2x2 above it (the last row or column of an odd size counts twice). Made here rather
// than by glGenerateMipmap: a software renderer compiles a blit program for that, the
// largest single cost of the first frame.
void UploadMipLevels(int w, int h, const std::uint8_t* rgba) {
  // The two buffers take turns: above holds the level last uploaded and below receives the next
  // one, so the caller's pixels are copied once and left unchanged.
  std::vector<std::uint8_t> above(rgba, rgba + static_cast<std::size_t>(w) * h * 4), below;
  // Runs until both sides are 1, because a texture with a mipmap filter needs its full chain to be
  // usable. An 8 x 2 picture gets 4 x 1, 2 x 1 and 1 x 1.
  for (int level = 1; w > 1 || h > 1; ++level) {
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    below.resize(static_cast<std::size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      // The clamp matters once a side is down to a single texel: with h = 1 both y0 and y1 are row
      // 0, which is then averaged with itself.
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int ax, int ay) { return above[(static_cast<std::size_t>(ay) * w + ax) * 4 + c]; };
          const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
          // Adding 2 rounds to the nearest value instead of down: a sum of 3 gives 1, not 0.
          below[(static_cast<std::size_t>(y) * nw + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
        }
      }
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
    // The swap and the new w and h belong together, since the lookup above uses w as the row
    // length of the level in above.
    above.swap(below);
    w = nw;
    h = nh;
  }
}

using engine::Color;
using engine::Matrix4;
using engine::Vector3;

// From the scene towards the light: above and to the left of a viewer on the -z side.
const Vector3 kTowardsLight = Vector3{-0.4f, 0.6f, -0.7f}.Normalized();

// The range is checked before the shift, because shifting by 32 or more, or by a negative count,
// is undefined. A mask of 5 shows layers 0 and 2.
bool LayerVisible(int cullingMask, int layer) {
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1u);
}

// Normals follow rotation and the inverse of the scale, so stretched shapes stay lit right.
std::array<float, 9> NormalMatrix(engine::Quaternion rotation, Vector3 scale) {
  // A scale of 2 along x halves the x column. A flattened axis gives a zero column instead of an
  // infinite one. The columns need not have unit length, as the fragment shader normalizes what it
  // makes of them.
  auto inverse = [](float s) { return std::fabs(s) > 1e-8f ? 1 / s : 0.0f; };
  Vector3 cols[3] = {rotation * Vector3{inverse(scale.x), 0, 0}, rotation * Vector3{0, inverse(scale.y), 0},
                     rotation * Vector3{0, 0, inverse(scale.z)}};
  return {cols[0].x, cols[0].y, cols[0].z, cols[1].x, cols[1].y, cols[1].z, cols[2].x, cols[2].y, cols[2].z};
}

// The quad's triangles: one rectangle, or nine when its picture stretches as a frame.
void AppendQuad(const engine::draw::Quad& q, const engine::draw::PictureData* picture, std::vector<SpriteVertex>& out) {
  // Corners are worked out as offsets from the centre, so that the rotation turns the quad about
  // its own middle.
  const float cx = q.rect.x + q.rect.w * 0.5f, cy = q.rect.y + q.rect.h * 0.5f;
  const float hw = q.rect.w * 0.5f, hh = q.rect.h * 0.5f;
  const float angle = q.rotationDegrees * math::kDeg2Rad;
  const float cs = std::cos(angle), sn = std::sin(angle);
  const Color c{math::Clamp01(q.color.r), math::Clamp01(q.color.g), math::Clamp01(q.color.b), math::Clamp01(q.color.a)};
  // Offsets from the centre and texture coordinates of the column and row edges; picture
  // rows run from the top, so v falls as y rises.
  std::vector<float> xs{-hw, hw}, ys{-hh, hh}, us{0, 1}, vs{1, 0};
  if (picture && picture->border > 0) {
    // Opposite borders may meet but not cross: a border of 20 on a quad 30 wide and 100 high
    // becomes 15, which leaves the middle column no width. The texture coordinates below keep the
    // full border, so the corners are then squeezed and not cut off.
    const float border = std::min({static_cast<float>(picture->border), hw, hh});
    const float bu = static_cast<float>(picture->border) / picture->width;
    const float bv = static_cast<float>(picture->border) / picture->height;
    xs = {-hw, -hw + border, hw - border, hw};
    ys = {-hh, -hh + border, hh - border, hh};
    us = {0, bu, 1 - bu, 1};
    vs = {1, 1 - bv, bv, 0};
  }
  auto vertex = [&](std::size_t i, std::size_t j) {
    float dx = xs[i], dy = ys[j];
    return SpriteVertex{cx + dx * cs - dy * sn, cy + dx * sn + dy * cs, 0, us[i], vs[j], c.r, c.g, c.b, c.a};
  };
  // Each cell between neighbouring edges becomes two triangles: 6 vertices for a plain quad, 54
  // for a frame of nine cells.
  for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      SpriteVertex a = vertex(i, j), b = vertex(i + 1, j), d = vertex(i + 1, j + 1), f = vertex(i, j + 1);
      out.insert(out.end(), {a, b, d, a, d, f});
    }
  }
}

// Needs a current context; glGetString gives null when it fails, which becomes an empty name here.
const char* RendererName() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return name ? name : "";
}

}  // namespace

// Mesa's software rasterizers name themselves so.
bool GlRenderer::DrawsOnTheCpu() {
  const std::string_view name = RendererName();
  return name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
}

std::shared_ptr<GlRenderer> GlRenderer::Create(std::shared_ptr<Window> window, int samples, bool samplesOnCpu,
                                               bool keepFrame, bool changedPartsOnly) {
  // Ownership of the window is shared with the renderer, whose destructor still needs it.
  if (!window) return nullptr;
  std::shared_ptr<GlRenderer> r(new GlRenderer(std::move(window), samples, samplesOnCpu, keepFrame));
  // Only a wish at this point: ResizeTarget drops it on the first frame when the conditions for
  // drawing in parts are not met.
  r->changedPartsOnly_ = changedPartsOnly;
  if (!r->Init()) return nullptr;
  return r;
}

// Makes a texture from w x h RGBA bytes, first row at v = 0, and leaves it bound. The caller owns
// the id. The filter set at the end must match the levels uploaded: GL's default minifying filter
// expects mipmaps, and a texture without them would count as incomplete.
GLuint GlRenderer::UploadTexture(int w, int h, const std::uint8_t* rgba, bool mipmaps) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (mipmaps) {
    UploadMipLevels(w, h, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return tex;
}

bool GlRenderer::MeshProgram::Build(const ShaderSource& source, bool gles) {
  id = BuildProgram(source, gles);
  if (!id) return false;
  viewProjection = glGetUniformLocation(id, "u_viewProjection");
  model = glGetUniformLocation(id, "u_model");
  normalMatrix = glGetUniformLocation(id, "u_normalMatrix");
  color = glGetUniformLocation(id, "u_color");
  towardsLight = glGetUniformLocation(id, "u_towardsLight");
  size = glGetUniformLocation(id, "u_size");
  half = glGetUniformLocation(id, "u_half");
  cue = glGetUniformLocation(id, "u_cue");
  cueColor = glGetUniformLocation(id, "u_cueColor");
  cueDir = glGetUniformLocation(id, "u_cueDir");
  cueShift = glGetUniformLocation(id, "u_cueShift");
  cueSpeed = glGetUniformLocation(id, "u_cueSpeed");
  cueLevel = glGetUniformLocation(id, "u_cueLevel");
  flat = glGetUniformLocation(id, "u_flat");
  rimColor = glGetUniformLocation(id, "u_rimColor");
  return true;
}

// Makes everything that does not depend on the window's size; the framebuffers wait for
// ResizeTarget. False means that a program failed to build, and Create then drops the renderer. A
// missing font is no failure, as text is simply left out.
bool GlRenderer::Init() {
  window_->MakeCurrent();
  const bool gles = window_->gles();
  spriteProgram_ = BuildProgram(kSpriteShader, gles);
  ballProgram_ = BuildProgram(kBallShader, gles);
  if (!plainMesh_.Build(kMeshShader, gles) || !cueMesh_.Build(MeshWithCuesShader(), gles) || !spriteProgram_ ||
      !ballProgram_)
    return false;
  uSpriteMatrix_ = glGetUniformLocation(spriteProgram_, "u_matrix");
  uSpriteTexture_ = glGetUniformLocation(spriteProgram_, "u_texture");
  ball_.centre = glGetUniformLocation(ballProgram_, "u_centre");
  ball_.extent = glGetUniformLocation(ballProgram_, "u_extent");
  ball_.color = glGetUniformLocation(ballProgram_, "u_color");
  ball_.towardsLight = glGetUniformLocation(ballProgram_, "u_towardsLight");
  ball_.outer = glGetUniformLocation(ballProgram_, "u_outer");
  ball_.pass = glGetUniformLocation(ballProgram_, "u_pass");
  ball_.cue = glGetUniformLocation(ballProgram_, "u_cue");
  ball_.cueColor = glGetUniformLocation(ballProgram_, "u_cueColor");
  ball_.glowColor = glGetUniformLocation(ballProgram_, "u_glowColor");

  const engine::MeshShape shapes[3] = {engine::MeshShape::Box, engine::MeshShape::Sphere, engine::MeshShape::Cylinder};
  for (engine::MeshShape shape : shapes) {
    MeshData data = BuildMesh(shape);
    // The enum's value is the index into meshes_, so DrawShape can go straight from a renderer's
    // shape to its buffers.
    Mesh& m = meshes_[static_cast<std::size_t>(shape)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is recorded in the vertex array object, so that object has to be
    // bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // This call ties the attribute to the vertex buffer bound at the time. Drawing later needs
    // only the vertex array.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshData::Vertex),
                          reinterpret_cast<const void*>(offsetof(MeshData::Vertex, normal)));
    m.indexCount = static_cast<GLsizei>(data.indices.size());
  }

  // Two triangles covering -1 to 1 on both axes; the ball shader scales and places them by
  // uniforms.
  const float corners[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &ballVao_);
  glBindVertexArray(ballVao_);
  glGenBuffers(1, &ballVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, ballVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

  // Only the layout is fixed here. The vertices come with each FlushSprites, which refills this
  // same buffer.
  glGenVertexArrays(1, &spriteVao_);
  glBindVertexArray(spriteVao_);
  glGenBuffers(1, &spriteVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<const void*>(offsetof(SpriteVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                        reinterpret_cast<const void*>(offsetof(SpriteVertex, r)));
  glBindVertexArray(0);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  // A single white texel leaves the vertex colour as it is, so plain quads and lines can use the
  // sprite program too.
  whiteTexture_ = UploadTexture(1, 1, white, false);
  // While bound, a sampler overrides the texture's own filters. DrawUi uses this one for whole
  // pictures drawn at their own size or larger, where the smaller mip levels are not needed.
  glGenSamplers(1, &magnifiedSampler_);
  glSamplerParameteri(magnifiedSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(magnifiedSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(magnifiedSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(magnifiedSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  constexpr int kParticle = 32;
  std::vector<std::uint8_t> disc = engine::draw::MakeDisc(kParticle);
  particleTexture_ = UploadTexture(kParticle, kParticle, disc.data(), true);
  if (const engine::draw::Font* font = engine::draw::Font::Game()) {
    hasFont_ = atlas_.Bake(*font);
    if (hasFont_) {
      fontTexture_ = UploadTexture(TextAtlas::kSize, TextAtlas::kSize, atlas_.pixels().data(), true);
    } else {
      engine::Log("Renderer: the font's glyphs do not fit the atlas; text is not drawn");
    }
  }
  return true;
}

GlRenderer::~GlRenderer() {
  // GL names belong to a context, so the window's has to be current before anything is deleted.
  // The window itself outlives this body, as members are destroyed after it.
  window_->MakeCurrent();
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  glDeleteVertexArrays(1, &spriteVao_);
  glDeleteBuffers(1, &spriteVbo_);
  glDeleteVertexArrays(1, &ballVao_);
  glDeleteBuffers(1, &ballVbo_);
  for (GLuint tex : {whiteTexture_, particleTexture_, fontTexture_}) glDeleteTextures(1, &tex);
  for (auto& [id, tex] : pictures_) glDeleteTextures(1, &tex.id);
  glDeleteSamplers(1, &magnifiedSampler_);
  glDeleteFramebuffers(1, &drawFramebuffer_);
  glDeleteRenderbuffers(1, &drawColor_);
  glDeleteRenderbuffers(1, &drawDepth_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteRenderbuffers(1, &colorBuffer_);
  glDeleteProgram(plainMesh_.id);
  glDeleteProgram(cueMesh_.id);
  glDeleteProgram(spriteProgram_);
  glDeleteProgram(ballProgram_);
}

// Gives the framebuffers storage of the new size and does nothing when the size is unchanged. The
// first call also makes the objects and settles the sample count and whether frames may be drawn
// in parts.
void GlRenderer::ResizeTarget(int w, int h) {
  if (w == width_ && h == height_ && framebuffer_) return;
  if (!framebuffer_) {
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenRenderbuffers(1, &drawColor_);
    glGenRenderbuffers(1, &drawDepth_);
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colorBuffer_);
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // The limit of the context comes first, then the choice about software renderers. Both must be
    // settled before the storage calls below and before changedPartsOnly_, which needs a count of
    // 0.
    samples_ = std::clamp<GLint>(samples_, 0, most);
    const bool onCpu = DrawsOnTheCpu();
    if (samples_ > 0 && !samplesOnCpu_ && onCpu) {
      engine::Log(std::string("Renderer: ") + RendererName() + " draws on the processor; edges are not multisampled");
      samples_ = 0;
    }
    // Only a frame that stays in its buffer from one frame to the next can be drawn in
    // parts, and only the processor gains by it: a graphics card draws a whole frame for
    // less than the bookkeeping costs.
    changedPartsOnly_ = changedPartsOnly_ && onCpu && samples_ == 0 && (keepFrame_ || window_->showsParts());
  }
  glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_);
  // With 0 samples this is ordinary storage. Colour and depth attached to one framebuffer must
  // have equal sample counts, so the depth buffer follows samples_ in both set-ups.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, w, h);
  if (samples_ > 0) {
    glBindRenderbuffer(GL_RENDERBUFFER, drawColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  // Without multisampling the frame is drawn straight into the plain buffer: a resolve
  // would only copy every pixel once more.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, samples_ > 0 ? 0 : drawDepth_);
  width_ = w;
  height_ = h;
  // New storage has undefined contents, so ReadPixels must not offer them until Draw has run
  // again.
  drewFrame_ = false;
}

void GlRenderer::EndFrame(engine::Engine& e) {
  window_->MakeCurrent();
  time_ = static_cast<float>(e.time());
  const int width = std::max(window_->drawableWidth(), 1), height = std::max(window_->drawableHeight(), 1);
  const bool resized = width != width_ || height != height_;
  ResizeTarget(width, height);
  GatherScene(DrawnCameras());
  const PixelBox frame{0, 0, width_, height_};
  lastParts_ = PartsToDraw();
  const std::vector<PixelBox>& parts = lastParts_;
  const bool inParts = !(parts.size() == 1 && parts[0] == frame);
  if (inParts) {
    // Measured once, for every part to leave out what misses it.
    for (auto [list, boxes] : {std::pair{&engine::draw::UiBackgroundList(), &backgroundBoxes_},
                               std::pair{&engine::draw::UiDrawList(), &uiBoxes_}}) {
      boxes->clear();
      for (const auto& command : list->commands()) boxes->push_back(Bounds(command));
    }
  }
  for (const PixelBox& part : parts) {
    if (inParts) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(part.x0, part.y0, part.width(), part.height());
    }
    Draw(inParts ? &part : nullptr);
  }
  glDisable(GL_SCISSOR_TEST);
  if (keepFrame_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!changedPartsOnly_ || keepFrame_) {
    window_->Swap();
    return;
  }
  // A new size reaches the window's buffers by a swap. What a swap leaves in the back
  // buffer is undefined, so the frame after it is drawn whole.
  const bool exposed = window_->TakeExposed();
  if (resized || !window_->ShowParts(exposed ? std::span(&frame, 1) : std::span(parts))) {
    window_->Swap();
    damage_.Forget();
  }
}

// Lower depth comes first, so a camera of depth 1 draws over one of depth 0. The stable sort keeps
// cameras of equal depth in the order they were found, so they do not trade places within the
// sort.
std::vector<engine::Camera*> GlRenderer::DrawnCameras() {
  std::vector<engine::Camera*> cameras = engine::FindObjectsOfType<engine::Camera>();
  std::erase_if(cameras, [](engine::Camera* c) { return !c->enabled(); });
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const engine::Camera* a, const engine::Camera* b) { return a->depth < b->depth; });
  return cameras;
}

std::vector<PixelBox> GlRenderer::PartsToDraw() {
  const PixelBox frame{0, 0, width_, height_};
  if (!changedPartsOnly_) return {frame};
  // A camera that moved, turned or clears the screen differently changes every pixel of
  // its view: the frame is drawn whole.
  std::vector<float> seen;
  for (const CameraView& view : views_) {
    const engine::Camera& c = *view.camera;
    const Vector3 eye = c.transform().position(), right = c.transform().right(), up = c.transform().up();
    seen.insert(seen.end(), {c.clearColor ? 1.0f : 0.0f, c.backgroundColor.r, c.backgroundColor.g, c.backgroundColor.b,
                             c.backgroundColor.a, eye.x, eye.y, eye.z, right.x, right.y, right.z, up.x, up.y, up.z});
    seen.insert(seen.end(), std::begin(view.viewProjection.m), std::end(view.viewProjection.m));
  }
  const bool moved = seen.size() != viewsSeen_.size() ||
                     !std::equal(seen.begin(), seen.end(), viewsSeen_.begin(), [](float a, float b) {
                       return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
                     });
  viewsSeen_ = std::move(seen);
  std::vector<FrameDamage::Item> items;
  auto addList = [&](const engine::draw::DrawList& list) {
    for (const auto& command : list.commands()) {
      FrameDamage::Item item;
      item.command = command;
      if (command.kind == engine::draw::DrawList::Command::Kind::Quad)
        if (const engine::draw::PictureData* picture = engine::draw::GetPicture(command.quad.picture))
          item.pictureVersion = picture->version;
      items.push_back(std::move(item));
    }
  };
  // In drawing order: the backdrop, each camera's scene, the UI on top.
  addList(engine::draw::UiBackgroundList());
  for (const SceneDraw& d : sceneDraws_) {
    FrameDamage::Item item;
    item.scene = true;
    item.first = d.first;
    item.count = d.count;
    item.box = d.box;
    items.push_back(item);
  }
  addList(engine::draw::UiDrawList());
  return damage_.Next(std::move(items), sceneValues_, width_, height_, moved,
                      [this](const engine::draw::DrawList::Command& command) { return Bounds(command); });
}

// Measures a command by building the very vertices DrawUi would draw and taking the box around
// them, so rotation and glyph layout are covered without a second calculation.
PixelBox GlRenderer::Bounds(const engine::draw::DrawList::Command& command) {
  // A scratch list of its own, kept between calls for its memory; batch_ is left alone.
  bounds_.clear();
  if (command.kind == engine::draw::DrawList::Command::Kind::Text) {
    if (hasFont_) atlas_.AppendText(command.text, bounds_);
  } else {
    AppendQuad(command.quad, engine::draw::GetPicture(command.quad.picture), bounds_);
  }
  // No font, or a text that yields no glyphs, touches no pixels: the box is empty.
  if (bounds_.empty()) return {};
  float x0 = bounds_[0].x, y0 = bounds_[0].y, x1 = x0, y1 = y0;
  for (const SpriteVertex& v : bounds_) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  // A pixel past the edge on every side: filtering and rounding reach that far.
  const float scale = engine::draw::CanvasScale(height_);
  // Clamped before the cast, because turning a float beyond int's range into an int is undefined.
  auto pixel = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
  // At a scale of 1.5 a quad from x = 10 to 20 covers pixels 15 to 30 and gives 14 to 31. The box
  // is not cut to the frame: a quad at 0 starts at -1.
  return {pixel(std::floor(x0 * scale)) - 1, pixel(std::floor(y0 * scale)) - 1, pixel(std::ceil(x1 * scale)) + 1,
          pixel(std::ceil(y1 * scale)) + 1};
}

// What a shape's draw sets, in the order the values are kept.
struct GlRenderer::ShapeValues {
  float model[16], normal[9], color[4], size[2], half[2], cue, flat, rimColor[4], cueDir[2], cueShift, cueColor[4],
      cueSpeed, cueLevel, shape;
};

// What a ball's (or its glow's) draw sets.
struct GlRenderer::BallValues {
  float centre[3], extent[2], outer, pass, color[4], towardsLight[3], cue, cueColor[4], glowColor[4];
};

void GlRenderer::Draw(const PixelBox* part) {
  const GLuint shown = keepFrame_ ? framebuffer_ : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, samples_ > 0 ? drawFramebuffer_ : shown);
  glViewport(0, 0, width_, height_);
  glDisable(GL_CULL_FACE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  if (views_.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawUi(engine::draw::UiBackgroundList(), part, backgroundBoxes_);
  }
  for (const CameraView& view : views_) DrawCamera(view, part);
  DrawUi(engine::draw::UiDrawList(), part, uiBoxes_);
  if (samples_ > 0) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shown);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  drewFrame_ = keepFrame_;
}

namespace {

// Boxes that share a pixel.
bool Overlap(const PixelBox& a, const PixelBox& b) {
  return !a.empty() && !b.empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Every draw's values open with a tag of what it is and how it is drawn, so that a draw
// changed into another kind, pass or program is told apart even with the same numbers.
constexpr std::size_t kTag = 1;

template <class T>
void Keep(const T& values, std::vector<float>& out) {
  static_assert(sizeof(T) % sizeof(float) == 0);
  const std::size_t at = out.size();
  out.resize(at + sizeof(T) / sizeof(float));
  std::memcpy(&out[at], &values, sizeof(T));
}

template <class T>
T Read(const std::vector<float>& values, std::size_t first) {
  T t;
  std::memcpy(&t, &values[first + kTag], sizeof(T));
  return t;
}

// Spheres of uneven scale keep their mesh: only an even one has a round outline to keep.
bool DrawnAsDisc(const engine::MeshRenderer& r) {
  // The sizes are compared without sign, so a mirrored sphere still counts as even. Scales of 1, 1
  // and 1.005 pass the one per cent limit, 1, 1 and 1.02 do not, and a sphere scaled to nothing
  // keeps its mesh.
  if (r.shape != engine::MeshShape::Sphere) return false;
  const Vector3 s = r.transform().lossyScale();
  const float most = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const float least = std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return least > 1e-6f && most <= least * 1.01f;
}

}  // namespace

void GlRenderer::GatherScene(const std::vector<engine::Camera*>& cameras) {
  views_.clear();
  sceneDraws_.clear();
  sceneValues_.clear();
  const std::vector<engine::MeshRenderer*> meshes = engine::FindObjectsOfType<engine::MeshRenderer>();
  const std::vector<engine::LineRenderer*> lines = engine::FindObjectsOfType<engine::LineRenderer>();
  const std::vector<engine::ParticleBurst*> bursts = engine::FindObjectsOfType<engine::ParticleBurst>();
  for (engine::Camera* camera : cameras) {
    CameraView& view = views_.emplace_back();
    view.camera = camera;
    view.viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
    view.first = sceneDraws_.size();
    const Matrix4& viewProjection = view.viewProjection;
    // Solid things first, then see-through ones, tested against depth and never hiding
    // what comes after them.
    for (bool transparent : {false, true}) {
      for (const engine::MeshRenderer* r : meshes) {
        if (!r->enabled() || r->color.a <= 0 || !LayerVisible(camera->cullingMask, r->gameObject().layer())) continue;
        const bool seeThrough = r->color.a < 1;
        if (DrawnAsDisc(*r)) {
          if (seeThrough == transparent) GatherBall(*r, *camera, viewProjection, transparent, false);
          // An opaque ball's glow is see-through, so it comes with the see-through pass.
          if (transparent && r->glow > 0) GatherBall(*r, *camera, viewProjection, transparent, true);
          continue;
        }
        if (seeThrough != transparent) continue;
        const MeshProgram& program =
            r->cue != engine::MeshCue::None || r->flat || r->rimColor.a > 0 ? cueMesh_ : plainMesh_;
        GatherShape(*r, program, viewProjection, transparent);
      }
    }
    const Vector3 eye = camera->transform().position();
    for (const engine::LineRenderer* line : lines) {
      if (!line->enabled() || !LayerVisible(camera->cullingMask, line->gameObject().layer())) continue;
      if (line->useWorldSpace) {
        AppendRibbon(line->positions(), line->startWidth, line->endWidth, line->startColor, line->endColor, eye,
                     batch_);
      } else {
        std::vector<Vector3> world = line->positions();
        for (Vector3& p : world) p = line->transform().TransformPoint(p);
        AppendRibbon(world, line->startWidth, line->endWidth, line->startColor, line->endColor, eye, batch_);
      }
      GatherSprites(SceneDraw::Kind::Lines, viewProjection);
    }
    const Vector3 right = camera->transform().right(), up = camera->transform().up();
    for (const engine::ParticleBurst* burst : bursts) {
      if (!burst->enabled() || !LayerVisible(camera->cullingMask, burst->gameObject().layer())) continue;
      Color c = burst->color;
      for (const auto& p : burst->Particles()) {
        c.a = p.alpha;
        AppendBillboard(p.position, burst->size, c, right, up, batch_);
      }
      GatherSprites(SceneDraw::Kind::Particles, viewProjection);
    }
    view.count = sceneDraws_.size() - view.first;
  }
}

PixelBox GlRenderer::ScreenBox(const Matrix4& viewProjection, std::span<const Vector3> points) const {
  const PixelBox frame{0, 0, width_, height_};
  if (points.empty()) return {};
  const float* m = viewProjection.m;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& p : points) {
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // Behind the eye (or at it) a point has no place on the screen: what is drawn of it
    // is cut at the near plane, anywhere.
    if (!(w > 1e-6f)) return frame;
    x0 = std::min(x0, x / w);
    x1 = std::max(x1, x / w);
    y0 = std::min(y0, y / w);
    y1 = std::max(y1, y / w);
  }
  // Two pixels past the edge on every side: rounding and the shaders' smoothed edges reach
  // that far.
  auto pixel = [](float ndc, int size) {
    return static_cast<int>(std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), -1e6f, 1e6f));
  };
  return {pixel(x0, width_) - 2, pixel(y0, height_) - 2, pixel(x1, width_) + 3, pixel(y1, height_) + 3};
}

void GlRenderer::GatherShape(const engine::MeshRenderer& r, const MeshProgram& p, const Matrix4& viewProjection,
                             bool transparent) {
  const engine::Transform& t = r.transform();
  const engine::Quaternion rotation = t.rotation();
  const Vector3 scale = t.lossyScale();
  const Matrix4 model = Matrix4::TRS(t.position(), rotation, scale);
  const std::array<float, 9> normal = NormalMatrix(rotation, scale);
  ShapeValues v{};
  std::copy_n(model.m, 16, v.model);
  std::copy_n(normal.data(), 9, v.normal);
  const float color[4] = {math::Clamp01(r.color.r), math::Clamp01(r.color.g), math::Clamp01(r.color.b),
                          math::Clamp01(r.color.a)};
  std::copy_n(color, 4, v.color);
  auto shape = static_cast<std::size_t>(r.shape);
  if (shape >= meshes_.size()) {
    static bool reported = false;
    if (!reported)
      engine::Log("Renderer: '" + engine::EscapeForLog(r.gameObject().name()) + "' asks for shape " +
                  std::to_string(shape) + ", which does not exist; drawn as a box");
    reported = true;
    shape = 0;
  }
  v.shape = static_cast<float>(shape);
  // The face's world size; a cylinder stands two units tall in its own space.
  const float localHeight = r.shape == engine::MeshShape::Cylinder ? 2.0f : 1.0f;
  const float sx = std::fabs(scale.x), sy = std::fabs(scale.y) * localHeight;
  v.size[0] = sx;
  v.size[1] = sy / localHeight;
  v.half[0] = sx * 0.5f;
  v.half[1] = sy * 0.5f;
  v.cue = static_cast<float>(r.cue);
  v.flat = r.flat ? 1 : 0;
  const float rim[4] = {r.rimColor.r, r.rimColor.g, r.rimColor.b, r.rimColor.a};
  std::copy_n(rim, 4, v.rimColor);
  if (r.cue != engine::MeshCue::None) {
    // The cue's direction in the shape's own axes (world units along the face).
    Vector3 local = rotation.Inverse() * r.cueDirection;
    local.z = 0;
    if (local.Magnitude() < 1e-6f) local = {1, 0, 0};
    local = local.Normalized();
    v.cueDir[0] = local.x;
    v.cueDir[1] = local.y;
    // Kept small so that float precision holds however long the stage runs.
    v.cueShift = std::fmod(time_ * r.cueSpeed, 7.2f);
    const float cueColor[4] = {r.cueColor.r, r.cueColor.g, r.cueColor.b, r.cueColor.a};
    std::copy_n(cueColor, 4, v.cueColor);
    v.cueSpeed = r.cueSpeed;
    v.cueLevel = static_cast<float>(std::clamp(r.cueLevel, 1, 3));
  }
  SceneDraw& d = sceneDraws_.emplace_back();
  d.kind = SceneDraw::Kind::Shape;
  d.transparent = transparent;
  d.program = &p;
  d.first = sceneValues_.size();
  sceneValues_.push_back(static_cast<float>(p.id) + (transparent ? 0.5f : 0.0f));
  Keep(v, sceneValues_);
  d.count = sceneValues_.size() - d.first;
  // The mesh's corners: a unit box, sphere or cylinder (two units tall) in its own space.
  const float hy = r.shape == engine::MeshShape::Cylinder ? 1.0f : 0.5f;
  points_.clear();
  for (float x : {-0.5f, 0.5f})
    for (float y : {-hy, hy})
      for (float z : {-0.5f, 0.5f}) points_.push_back(model.MultiplyPoint({x, y, z}));
  d.box = ScreenBox(viewProjection, points_);
}

void GlRenderer::GatherBall(const engine::MeshRenderer& r, const engine::Camera& camera, const Matrix4& viewProjection,
                            bool transparent, bool ring) {
  const engine::Transform& t = r.transform();
  const Vector3 centre = t.position(), forward = camera.transform().forward();
  const float radius = 0.5f * std::fabs(t.lossyScale().x);
  const float depth = math::Dot(centre - camera.transform().position(), forward);
  if (depth - radius <= camera.nearClipPlane) return;
  const Matrix4 projection = camera.projectionMatrix();
  const float outer = ring ? 1 + r.glow : 1;
  // Screen size from the distance alone: a round ball wherever it is on the screen.
  const Vector3 at = viewProjection.MultiplyPoint(centre);
  const Vector3 front = viewProjection.MultiplyPoint(centre - forward * radius);
  const engine::Transform& eye = camera.transform();
  const BallValues v{
      {at.x, at.y, ring ? at.z : front.z},
      {radius * outer * projection.at(0, 0) / depth, radius * outer * projection.at(1, 1) / depth},
      outer,
      ring ? 1.0f : 0.0f,
      {math::Clamp01(r.color.r), math::Clamp01(r.color.g), math::Clamp01(r.color.b), math::Clamp01(r.color.a)},
      {math::Dot(kTowardsLight, eye.right()), math::Dot(kTowardsLight, eye.up()), math::Dot(kTowardsLight, forward)},
      static_cast<float>(r.cue),
      {r.cueColor.r, r.cueColor.g, r.cueColor.b, r.cueColor.a},
      {r.glowColor.r, r.glowColor.g, r.glowColor.b, r.glowColor.a}};
  SceneDraw& d = sceneDraws_.emplace_back();
  d.kind = SceneDraw::Kind::Ball;
  d.transparent = transparent;
  d.first = sceneValues_.size();
  sceneValues_.push_back(-1.0f - (transparent ? 0.5f : 0.0f));
  Keep(v, sceneValues_);
  d.count = sceneValues_.size() - d.first;
  // The disc's square, on the screen.
  auto pixel = [](float ndc, int size) {
    return static_cast<int>(std::clamp((ndc * 0.5f + 0.5f) * static_cast<float>(size), -1e6f, 1e6f));
  };
  d.box = {pixel(v.centre[0] - std::fabs(v.extent[0]), width_) - 2,
           pixel(v.centre[1] - std::fabs(v.extent[1]), height_) - 2,
           pixel(v.centre[0] + std::fabs(v.extent[0]), width_) + 3,
           pixel(v.centre[1] + std::fabs(v.extent[1]), height_) + 3};
}

void GlRenderer::GatherSprites(SceneDraw::Kind kind, const Matrix4& viewProjection) {
  SceneDraw& d = sceneDraws_.emplace_back();
  d.kind = kind;
  d.first = sceneValues_.size();
  sceneValues_.push_back(kind == SceneDraw::Kind::Lines ? -2.0f : -3.0f);
  points_.clear();
  for (const SpriteVertex& vertex : batch_) {
    Keep(vertex, sceneValues_);
    points_.push_back({vertex.x, vertex.y, vertex.z});
  }
  d.count = sceneValues_.size() - d.first;
  d.box = ScreenBox(viewProjection, points_);
  batch_.clear();
}

void GlRenderer::DrawCamera(const CameraView& view, const PixelBox* part) {
  const engine::Camera& camera = *view.camera;
  if (camera.clearColor) {
    Color bg = camera.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(OpensWithOpaqueScreen(engine::draw::UiBackgroundList()) ? GL_DEPTH_BUFFER_BIT
                                                                    : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A fresh screen gets the background list before anything of the scene.
    DrawUi(engine::draw::UiBackgroundList(), part, backgroundBoxes_);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const Matrix4& viewProjection = view.viewProjection;
  // What lies wholly off the screen, or off the part, is not drawn at all.
  const PixelBox within = part ? *part : PixelBox{0, 0, width_, height_};
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  GLuint bound = 0;
  auto use = [&](GLuint program) {
    if (bound == program) return;
    glUseProgram(program);
    for (const MeshProgram* mesh : {&plainMesh_, &cueMesh_}) {
      if (program != mesh->id) continue;
      glUniformMatrix4fv(mesh->viewProjection, 1, GL_FALSE, viewProjection.m);
      glUniform3f(mesh->towardsLight, kTowardsLight.x, kTowardsLight.y, kTowardsLight.z);
    }
    bound = program;
  };
  bool seeThrough = false;
  for (std::size_t i = view.first; i < view.first + view.count; ++i) {
    const SceneDraw& d = sceneDraws_[i];
    if (d.kind == SceneDraw::Kind::Lines || d.kind == SceneDraw::Kind::Particles) break;
    if (d.transparent && !seeThrough) {
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      seeThrough = true;
    }
    if (!Overlap(d.box, within)) continue;
    if (d.kind == SceneDraw::Kind::Ball) {
      use(ballProgram_);
      DrawBall(Read<BallValues>(sceneValues_, d.first));
    } else {
      use(d.program->id);
      DrawShape(Read<ShapeValues>(sceneValues_, d.first), *d.program);
    }
  }
  glBindVertexArray(0);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);

  // Lines, then particles: each kind one batch.
  for (auto [kind, texture] :
       {std::pair{SceneDraw::Kind::Lines, whiteTexture_}, std::pair{SceneDraw::Kind::Particles, particleTexture_}}) {
    for (std::size_t i = view.first; i < view.first + view.count; ++i) {
      const SceneDraw& d = sceneDraws_[i];
      if (d.kind != kind || !Overlap(d.box, within)) continue;
      const std::size_t at = batch_.size(), n = (d.count - kTag) * sizeof(float) / sizeof(SpriteVertex);
      if (n == 0) continue;  // an empty line or emitter: nothing to copy, and no element to point at
      batch_.resize(at + n);
      std::memcpy(batch_.data() + at, sceneValues_.data() + d.first + kTag, n * sizeof(SpriteVertex));
    }
    FlushSprites(texture, viewProjection);
  }
  glDepthMask(GL_TRUE);
}

void GlRenderer::DrawShape(const ShapeValues& v, const MeshProgram& p) {
  glUniformMatrix4fv(p.model, 1, GL_FALSE, v.model);
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, v.normal);
  glUniform4fv(p.color, 1, v.color);
  glUniform2fv(p.size, 1, v.size);
  glUniform2fv(p.half, 1, v.half);
  glUniform1i(p.cue, static_cast<int>(v.cue));
  glUniform1i(p.flat, static_cast<int>(v.flat));
  glUniform4fv(p.rimColor, 1, v.rimColor);
  if (v.cue != 0) {
    glUniform2fv(p.cueDir, 1, v.cueDir);
    glUniform1f(p.cueShift, v.cueShift);
    glUniform4fv(p.cueColor, 1, v.cueColor);
    glUniform1f(p.cueSpeed, v.cueSpeed);
    glUniform1i(p.cueLevel, static_cast<int>(v.cueLevel));
  }
  const Mesh& m = meshes_[static_cast<std::size_t>(v.shape)];
  glBindVertexArray(m.vao);
  glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void GlRenderer::DrawBall(const BallValues& v) {
  glUniform3fv(ball_.centre, 1, v.centre);
  glUniform2fv(ball_.extent, 1, v.extent);
  glUniform1f(ball_.outer, v.outer);
  glUniform1i(ball_.pass, static_cast<int>(v.pass));
  glUniform4fv(ball_.color, 1, v.color);
  glUniform3fv(ball_.towardsLight, 1, v.towardsLight);
  glUniform1i(ball_.cue, static_cast<int>(v.cue));
  glUniform4fv(ball_.cueColor, 1, v.cueColor);
  glUniform4fv(ball_.glowColor, 1, v.glowColor);
  glBindVertexArray(ballVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

// Returns the picture's texture, uploading it on first use and again when its version changes.
// Null means a plain coloured rectangle, either because id is 0 or because no such picture exists;
// the latter is logged once per id.
const GlRenderer::Texture* GlRenderer::PictureTexture(engine::draw::PictureId id) {
  if (id == 0) return nullptr;
  const engine::draw::PictureData* data = engine::draw::GetPicture(id);
  if (!data) {
    static std::set<engine::draw::PictureId> reported;
    if (reported.insert(id).second)
      engine::Log("Renderer: no picture with id " + std::to_string(id) + "; drawn as a plain rectangle");
    return nullptr;
  }
  Texture& tex = pictures_[id];
  // An entry just made by the lookup has no texture yet, so it falls through to the upload.
  if (tex.id && tex.version == data->version) return &tex;
  if (tex.id) glDeleteTextures(1, &tex.id);
  tex.id = UploadTexture(data->width, data->height, data->rgba.data(), true);
  tex.version = data->version;
  tex.opaque = true;
  // Looks at every fourth byte, the alpha, and stops at the first one below 255. Doing this once
  // per upload spares DrawUi the scan in each frame.
  for (std::size_t i = 3; i < data->rgba.size() && tex.opaque; i += 4) tex.opaque = data->rgba[i] == 255;
  return &tex;
}

// Tells whether the list's first command hides the whole frame, in which case DrawCamera need not
// clear the colour. A wrong yes would leave old pixels showing, so any rotation, alpha below 1 or
// uncovered edge means no. Later commands are not considered.
bool GlRenderer::OpensWithOpaqueScreen(const engine::draw::DrawList& list) {
  const auto& commands = list.commands();
  if (commands.empty() || commands.front().kind != engine::draw::DrawList::Command::Kind::Quad) return false;
  const engine::draw::Quad& q = commands.front().quad;
  const Texture* texture = PictureTexture(q.picture);
  const float scale = engine::draw::CanvasScale(height_);
  return q.color.a >= 1 && (!texture || texture->opaque) && q.rotationDegrees == 0 && q.rect.x <= 0 && q.rect.y <= 0 &&
         (q.rect.x + q.rect.w) * scale >= width_ && (q.rect.y + q.rect.h) * scale >= height_;
}

void GlRenderer::DrawUi(const engine::draw::DrawList& list, const PixelBox* part, const std::vector<PixelBox>& boxes) {
  const auto& commands = list.commands();
  if (commands.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  const float scale = engine::draw::CanvasScale(height_);
  const Matrix4 canvas = Matrix4::Orthographic(0, width_ / scale, 0, height_ / scale);
  // What a batch is drawn with. An opaque quad (full alpha in its colour and picture) is
  // drawn without blending, which then would only copy it, at the cost of reading every
  // pixel beneath; the screen-wide backgrounds are such quads.
  struct Batch {
    GLuint texture = 0, sampler = 0;
    bool blend = true;
    bool operator==(const Batch&) const = default;
  };
  Batch batch{whiteTexture_};
  auto flush = [&] {
    if (batch_.empty()) return;
    if (batch.blend)
      glEnable(GL_BLEND);
    else
      glDisable(GL_BLEND);
    glBindSampler(0, batch.sampler);
    FlushSprites(batch.texture, canvas);
  };
  auto use = [&](const Batch& next) {
    if (!(next == batch)) flush();
    batch = next;
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const auto& command = commands[i];
    if (part && !Overlap(boxes[i], *part)) continue;
    if (command.kind == engine::draw::DrawList::Command::Kind::Text) {
      if (!hasFont_) continue;
      use({fontTexture_});
      atlas_.AppendText(command.text, batch_);
      continue;
    }
    const engine::draw::Quad& q = command.quad;
    const engine::draw::PictureData* picture = engine::draw::GetPicture(q.picture);
    const Texture* texture = PictureTexture(q.picture);
    Batch next{texture ? texture->id : whiteTexture_};
    next.blend = q.color.a < 1 || (texture && !texture->opaque);
    // A frame's corners keep their reference size, so only a whole picture is known here
    // to be drawn no smaller than it is.
    if (texture && picture->border == 0 && q.rect.w * scale >= picture->width && q.rect.h * scale >= picture->height)
      next.sampler = magnifiedSampler_;
    use(next);
    AppendQuad(q, picture, batch_);
  }
  flush();
  glBindSampler(0, 0);
  glEnable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

void GlRenderer::FlushSprites(GLuint texture, const Matrix4& matrix) {
  if (batch_.empty()) return;
  glUseProgram(spriteProgram_);
  glUniformMatrix4fv(uSpriteMatrix_, 1, GL_FALSE, matrix.m);
  glUniform1i(uSpriteTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(spriteVao_);
  glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  // The buffer keeps its storage from flush to flush and grows only for a larger batch: a
  // new store for every flush cost more than the drawing on a software renderer.
  const auto bytes = static_cast<GLsizeiptr>(batch_.size() * sizeof(SpriteVertex));
  if (bytes > spriteCapacity_) {
    spriteCapacity_ = std::max(bytes, 2 * spriteCapacity_);
    glBufferData(GL_ARRAY_BUFFER, spriteCapacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, batch_.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  glBindVertexArray(0);
  batch_.clear();
}

// Returns the kept frame as RGBA rows from the top, or an empty vector when there is none, which
// callers have to check.
std::vector<std::uint8_t> GlRenderer::ReadPixels() const {
  std::vector<std::uint8_t> rows;
  if (!drewFrame_) return rows;
  window_->MakeCurrent();
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rows.resize(bottomUp.size());
  const std::size_t stride = static_cast<std::size_t>(width_) * 4;
  // GL delivers the bottom row first. For a height of 3, row 0 of the result is row 2 of what was
  // read.
  for (int y = 0; y < height_; ++y)
    std::copy_n(&bottomUp[static_cast<std::size_t>(height_ - 1 - y) * stride], stride,
                &rows[static_cast<std::size_t>(y) * stride]);
  return rows;
}

bool GlRenderer::SavePng(const std::filesystem::path& path) const {
  std::vector<std::uint8_t> rgba = ReadPixels();
  if (rgba.empty()) {
    engine::Log("Screenshot: no frame has been drawn; " + engine::EscapeForLog(path.string()) + " not written");
    return false;
  }
  // A window shows its pixels opaque; so does its screenshot.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // Encoded in memory and then written, so a file that takes the bytes but cannot keep
  // them (a full disk) is reported too.
  std::string png;
  const auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<char*>(data), size);
  };
  if (!stbi_write_png_to_func(append, &png, width_, height_, 4, rgba.data(), width_ * 4)) {
    engine::Log("Screenshot: the frame cannot be encoded; " + engine::EscapeForLog(path.string()) + " not written");
    return false;
  }
  engine::OutFile out(path, engine::OutFile::Mode::Replace, engine::OutFile::Whose::Player);
  if (!out.Write(png)) {
    engine::Log("Screenshot: cannot write " + engine::EscapeForLog(path.string()) + " (" + out.why() + ")");
    return false;
  }
  return true;
}

}  // namespace engine::sdl
