/*
 * Builds and combines the 4x4 matrices for poses and projections. Each builder starts from the
 * identity and sets just the entries that differ, so it relies on Matrix4's default values.
 * Products apply right to left: in a * b, b acts on the point first.
 */
#include <cmath>

#include "platform/camera.h"

namespace engine {

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
      r.at(row, col) = sum;
    }
  }
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  // With w near zero there is no finite point to return, so the undivided values are given
  // instead.
  return std::fabs(w) > 1e-12f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

Matrix4 Matrix4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Matrix4 r;
  // Each column is where a scaled unit axis ends up after rotation, which is why scale acts before
  // rotation.
  Vector3 axes[3] = {rotation * Vector3{scale.x, 0, 0}, rotation * Vector3{0, scale.y, 0},
                     rotation * Vector3{0, 0, scale.z}};
  for (int col = 0; col < 3; ++col) {
    r.at(0, col) = axes[col].x;
    r.at(1, col) = axes[col].y;
    r.at(2, col) = axes[col].z;
  }
  r.at(0, 3) = position.x;
  r.at(1, 3) = position.y;
  r.at(2, 3) = position.z;
  return r;
}

Matrix4 Matrix4::Pose(Vector3 position, Quaternion rotation) { return TRS(position, rotation, Vector3::One()); }

Matrix4 Matrix4::Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  Matrix4 r;
  float f = 1.0f / std::tan(fovDegrees * math::kDeg2Rad * 0.5f);
  r.at(0, 0) = f / aspect;
  r.at(1, 1) = f;
  // Near 1 and far 3 give 2 here and -3 below: z = 1 becomes -1 / 1 = -1, and z = 3 becomes 3 / 3
  // = 1.
  r.at(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  r.at(2, 3) = -2 * farPlane * nearPlane / (farPlane - nearPlane);
  // Makes w equal to the camera-space z, so the division by w shrinks distant things; the
  // identity's 1 in the corner must go.
  r.at(3, 2) = 1;
  r.at(3, 3) = 0;
  return r;
}

// Left 0 and right 200 give a scale of 0.01 and an offset of -1, so x = 150 maps to 0.5. Equal
// opposite edges would divide by zero.
Matrix4 Matrix4::Orthographic(float left, float right, float bottom, float top) {
  Matrix4 r;
  r.at(0, 0) = 2 / (right - left);
  r.at(1, 1) = 2 / (top - bottom);
  r.at(0, 3) = -(right + left) / (right - left);
  r.at(1, 3) = -(top + bottom) / (top - bottom);
  return r;
}

}  // namespace engine
