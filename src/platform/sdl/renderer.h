// The OpenGL renderer: draws every camera's view of the scene and then the UI list, once
// per frame in EndFrame (see platform/render.h for the order), multisampled when asked,
// into a frame buffer of its own that is then shown in the window. Keeping the frame in
// its own buffer is what lets ReadPixels return the last frame at any time, for
// screenshots and tests; a window whose frames nobody reads is drawn into directly.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/draw2d.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/frame_damage.h"
#include "platform/sdl/gl_program.h"
#include "platform/sdl/ribbon.h"
#include "platform/sdl/text_atlas.h"
#include "platform/sdl/window.h"

namespace engine::sdl {

class GlRenderer final : public engine::System {
 public:
  // Builds the shaders, shapes and font texture in the window's context. `samples` per
  // pixel smooth the edges (held to what the context offers; 0 or 1: none), on a software
  // renderer only when `samplesOnCpu`. Without `keepFrame` the frame goes straight into the
  // window and ReadPixels has nothing. With `changedPartsOnly` a software renderer draws
  // only what changed since the last frame, where the frame stays in its buffer (kept, or
  // in a window that shows parts); off, every frame is drawn whole. Null, with one log
  // line, when a shader does not build.
  static std::shared_ptr<GlRenderer> Create(std::shared_ptr<Window> window, int samples = 0, bool samplesOnCpu = true,
                                            bool keepFrame = true, bool changedPartsOnly = true);
  ~GlRenderer() override;
  // Whether the current context's renderer is a software one.
  static bool DrawsOnTheCpu();

  // Draws the frame and shows it.
  void EndFrame(engine::Engine& e) override;

  // The last frame drawn: RGBA rows from the top, width() x height() pixels. Empty before
  // the first frame, and when the frame is not kept.
  std::vector<std::uint8_t> ReadPixels() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Writes the last frame as a PNG; false (with one log line) when it cannot.
  bool SavePng(const std::filesystem::path& path) const;
  // The parts the last frame drew: the whole frame, what had changed, or nothing.
  const std::vector<PixelBox>& lastParts() const { return lastParts_; }

 private:
  struct Texture {
    GLuint id = 0;
    std::uint64_t version = 0;
    bool opaque = false;  // every pixel's alpha is full
  };
  struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
  };

  GlRenderer(std::shared_ptr<Window> window, int samples, bool samplesOnCpu, bool keepFrame)
      : window_(std::move(window)), samples_(samples), samplesOnCpu_(samplesOnCpu), keepFrame_(keepFrame) {}
  bool Init();
  struct MeshProgram;
  struct ShapeValues;
  struct BallValues;
  // One draw of the 3D scene, gathered before the frame is drawn: the values it reads (a
  // range of sceneValues_) and every pixel it may touch. The frame's damage is told from
  // these, and a part of the frame draws only those that touch it.
  struct SceneDraw {
    enum class Kind { Shape, Ball, Lines, Particles } kind;
    bool transparent = false;              // shapes and balls: drawn in the see-through pass
    const MeshProgram* program = nullptr;  // shapes
    std::size_t first = 0, count = 0;
    PixelBox box;
  };
  // A camera's view, with its draws (a range of sceneDraws_) in the order they are made.
  struct CameraView {
    engine::Camera* camera = nullptr;
    engine::Matrix4 viewProjection;
    std::size_t first = 0, count = 0;
  };

  // The enabled cameras, in the order they draw.
  static std::vector<engine::Camera*> DrawnCameras();
  // Fills views_, sceneDraws_ and sceneValues_ for this frame.
  void GatherScene(const std::vector<engine::Camera*>& cameras);
  void GatherShape(const engine::MeshRenderer& r, const MeshProgram& p, const engine::Matrix4& viewProjection,
                   bool transparent);
  // A sphere of even scale, as a round disc; `ring` draws its glow instead of the ball.
  void GatherBall(const engine::MeshRenderer& r, const engine::Camera& camera, const engine::Matrix4& viewProjection,
                  bool transparent, bool ring);
  // Lines or particles: the triangles gathered in batch_ become one draw.
  void GatherSprites(SceneDraw::Kind kind, const engine::Matrix4& viewProjection);
  // The pixels the points (world space) may touch; the whole frame when one lies behind
  // the eye.
  PixelBox ScreenBox(const engine::Matrix4& viewProjection, std::span<const engine::Vector3> points) const;
  // The parts of this frame to draw: the whole frame, or what changed since the last one.
  std::vector<PixelBox> PartsToDraw();
  // Every pixel a UI command may touch.
  PixelBox Bounds(const engine::draw::DrawList::Command& command);
  // Draws the scene and the UI list into the frame buffer; within `part` (under its
  // scissor box) only what touches it, or everything when null.
  void Draw(const PixelBox* part);
  void ResizeTarget(int w, int h);
  void DrawCamera(const CameraView& view, const PixelBox* part);
  // Draws the list's items; those of `boxes` (one per item) that miss `part` are left out.
  void DrawUi(const engine::draw::DrawList& list, const PixelBox* part, const std::vector<PixelBox>& boxes);
  // Whether the list's first quad hides the whole screen (opaque, unturned, covering it):
  // a screen it is drawn over then needs no clearing of its colour.
  bool OpensWithOpaqueScreen(const engine::draw::DrawList& list);
  // Draws the triangles gathered in `batch_` with one texture and matrix.
  void FlushSprites(GLuint texture, const engine::Matrix4& matrix);
  // The picture's texture; null for 0 or an unknown id (drawn with the white texture).
  const Texture* PictureTexture(engine::draw::PictureId id);
  static GLuint UploadTexture(int w, int h, const std::uint8_t* rgba, bool mipmaps);

  std::shared_ptr<Window> window_;
  // A mesh program's uniforms; those a variant lacks read as -1, which GL ignores.
  struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, model = -1, normalMatrix = -1, color = -1, towardsLight = -1, size = -1, half = -1,
          cue = -1, cueColor = -1, cueDir = -1, cueShift = -1, cueSpeed = -1, cueLevel = -1, flat = -1, rimColor = -1;
    bool Build(const ShaderSource& source, bool gles);
  };
  void DrawShape(const ShapeValues& v, const MeshProgram& p);
  void DrawBall(const BallValues& v);
  MeshProgram plainMesh_, cueMesh_;
  GLuint spriteProgram_ = 0, ballProgram_ = 0;
  struct BallUniforms {
    GLint centre = -1, extent = -1, color = -1, towardsLight = -1, outer = -1, pass = -1, cue = -1, cueColor = -1,
          glowColor = -1;
  } ball_;
  GLuint ballVao_ = 0, ballVbo_ = 0;
  // Game time of the frame being drawn: moving cues follow it.
  float time_ = 0;
  GLint uSpriteMatrix_ = -1, uSpriteTexture_ = -1;
  std::array<Mesh, 3> meshes_{};
  GLuint spriteVao_ = 0, spriteVbo_ = 0;
  GLuint whiteTexture_ = 0, particleTexture_ = 0, fontTexture_ = 0;
  // Reads a picture's full size only: for quads drawn at least as large as their picture,
  // where the smaller levels are never seen but a software renderer still weighs them
  // for every pixel.
  GLuint magnifiedSampler_ = 0;
  // The frame is drawn multisampled (smooth edges), then resolved into the plain buffer
  // that is shown and read back; without samples it is drawn into the plain buffer. A
  // frame that is not kept is resolved or drawn into the window itself.
  GLuint drawFramebuffer_ = 0, drawColor_ = 0, drawDepth_ = 0;
  GLuint framebuffer_ = 0, colorBuffer_ = 0;
  GLint samples_ = 0;
  bool samplesOnCpu_ = true;
  bool keepFrame_ = true;
  int width_ = 0, height_ = 0;
  bool drewFrame_ = false;
  TextAtlas atlas_;
  bool hasFont_ = false;
  std::map<engine::draw::PictureId, Texture> pictures_;
  std::vector<SpriteVertex> batch_;
  bool changedPartsOnly_ = true;
  FrameDamage damage_;
  std::vector<PixelBox> lastParts_;
  std::vector<float> viewsSeen_;      // the cameras' clearing and views, last frame
  std::vector<SpriteVertex> bounds_;  // scratch for Bounds
  std::vector<CameraView> views_;
  std::vector<SceneDraw> sceneDraws_;
  std::vector<float> sceneValues_;
  std::vector<engine::Vector3> points_;              // scratch for ScreenBox
  std::vector<PixelBox> backgroundBoxes_, uiBoxes_;  // of the UI lists' items, when drawn in parts
  GLsizeiptr spriteCapacity_ = 0;                    // bytes the sprite buffer holds
};

}  // namespace engine::sdl
