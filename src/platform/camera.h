// Cameras and the screen: how the world is seen, and how a finger on the glass maps back
// into the world.
//
// Convention, fixed for every scene: a camera with no rotation looks along +z with +y up
// and world +x to the right of the screen. Stage cameras sit on the negative z axis and
// look at the plane z = 0. Screen positions are pixels with the origin at the bottom-left
// corner and y up (as engine::InputState reports touches); the screen's size is
// engine::Input().screenWidth() / screenHeight().
//
// A camera draws over the whole screen, never stretched. When its aspect has been set
// (stage cameras are held at 16:9), that is the area of the view that the screen always
// shows whole, centred and undistorted: on a narrower screen (4:3) the camera sees more
// above and below it, on a wider one (21:9) more at its sides, and what lies there is the
// backdrop. ScreenToWorldPoint / WorldToScreenPoint and the projection follow the same
// fit, so what the player touches is what they see.
//
// Main thread only.
#pragma once

#include <string_view>

#include "platform/engine.h"

namespace engine {

// A 4x4 matrix, column-major (m[column * 4 + row]), acting on column vectors.
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }
  Matrix4 operator*(const Matrix4& o) const;
  // The point with w = 1, divided by the resulting w.
  Vector3 MultiplyPoint(Vector3 p) const;

  // Rotation, then translation (a pose without scale).
  static Matrix4 Pose(Vector3 position, Quaternion rotation);
  // Translation · rotation · scale.
  static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // Perspective for a camera space with +z forward: depth maps to -1 at `nearPlane` and +1
  // at `farPlane`. `fovDegrees` is the vertical field of view; `aspect` is width / height.
  static Matrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
  // Maps x in [left, right] and y in [bottom, top] to -1..1; z passes through.
  static Matrix4 Orthographic(float left, float right, float bottom, float top);
};

class Camera : public Behaviour {
 public:
  // Vertical field of view in degrees.
  float fieldOfView = 60;
  // Distances along the view direction, in world units; nearer and farther is not drawn.
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Colour the screen is cleared to before this camera draws, when clearColor is set.
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // False: draw over what cameras of lower depth drew (only depth is cleared).
  bool clearColor = true;
  // Cameras draw in ascending depth; equal depths in the order they are found.
  float depth = 0;
  // Bit mask of the layers this camera draws (bit n = layer n).
  int cullingMask = -1;
  // Marks the main camera of a scene, as Camera::main() finds it.
  bool isMain = false;

  // Width / height of the area always seen whole: the one SetAspect gave, else the
  // screen's.
  float aspect() const;
  void SetAspect(float widthOverHeight);
  // Back to following the screen.
  void ResetAspect();
  bool hasCustomAspect() const { return customAspect_ > 0; }

  // `screen` is (x, y) in screen pixels and z the distance in front of the camera, along
  // its view direction, in world units. Returns the world point there.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // The inverse: (x, y) in screen pixels, z the distance in front of the camera (negative
  // behind it).
  Vector3 WorldToScreenPoint(Vector3 world) const;

  // World to camera space (+z forward), from the object's position and rotation; the
  // object's scale is ignored.
  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;

  // Tangents of the half angles the screen shows, across and up: the field of view fitted
  // to the screen as described above.
  struct Frustum {
    float halfX, halfY;
  };
  Frustum frustum() const;

  // The first active and enabled camera marked isMain, or null. Valid for this frame.
  static Camera* main();
  // The camera on the first active object with this name, or null. Valid for this frame.
  static Camera* FindByObjectName(std::string_view objectName);

  void Describe(Fields& f) override;

 private:
  float customAspect_ = 0;  // 0: follow the screen
};

}  // namespace engine
