#include "platform/camera.h"

#include <cmath>

#include "platform/draw2d.h"

namespace engine {

namespace {

struct ScreenSize {
  float width, height;
};

// Falls back to the reference size when there is no engine or no screen size yet, so callers can
// divide by width and height.
ScreenSize CurrentScreen() {
  if (!Engine::HasCurrent()) return {draw::kReferenceWidth, draw::kReferenceHeight};
  const InputState& in = Engine::Current().input();
  if (in.screenWidth() <= 0 || in.screenHeight() <= 0) return {draw::kReferenceWidth, draw::kReferenceHeight};
  return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

}  // namespace

Camera::Frustum Camera::frustum() const {
  const ScreenSize s = CurrentScreen();
  const float screen = s.width / s.height;
  float halfY = std::tan(fieldOfView * math::kDeg2Rad * 0.5f);
  // A set aspect is the area that must be seen whole and undistorted: a narrower screen
  // sees more above and below it, a wider one more at its sides.
  if (customAspect_ > 0 && screen < customAspect_) halfY *= customAspect_ / screen;
  return {halfY * screen, halfY};
}

float Camera::aspect() const {
  if (customAspect_ > 0) return customAspect_;
  ScreenSize s = CurrentScreen();
  return s.width / s.height;
}

void Camera::SetAspect(float widthOverHeight) {
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (!(widthOverHeight > 0) || !std::isfinite(widthOverHeight)) {
    Log("Camera '" + EscapeForLog(gameObject().name()) + "': aspect " + std::to_string(widthOverHeight) +
        " is not a positive number; the camera follows the screen");
    customAspect_ = 0;
    return;
  }
  customAspect_ = widthOverHeight;
}

void Camera::ResetAspect() { customAspect_ = 0; }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  ScreenSize s = CurrentScreen();
  const Frustum f = frustum();
  float ndcX = 2 * screen.x / s.width - 1;
  float ndcY = 2 * screen.y / s.height - 1;
  Vector3 local{ndcX * f.halfX * screen.z, ndcY * f.halfY * screen.z, screen.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  ScreenSize s = CurrentScreen();
  const Frustum f = frustum();
  Vector3 local = transform().rotation().Inverse() * (world - transform().position());
  float z = std::fabs(local.z) > 1e-7f ? local.z : 1e-7f;
  float ndcX = local.x / (z * f.halfX);
  float ndcY = local.y / (z * f.halfY);
  return {(ndcX + 1) * 0.5f * s.width, (ndcY + 1) * 0.5f * s.height, local.z};
}

Matrix4 Camera::worldToCameraMatrix() const {
  Quaternion inverse = transform().rotation().Inverse();
  // R⁻¹(p - position) equals R⁻¹p + R⁻¹(-position), so the translation must be rotated as well.
  return Matrix4::Pose(inverse * -transform().position(), inverse);
}

Matrix4 Camera::projectionMatrix() const {
  const Frustum f = frustum();
  return Matrix4::Perspective(2 * std::atan(f.halfY) * math::kRad2Deg, f.halfX / f.halfY, nearClipPlane, farClipPlane);
}

Camera* Camera::main() {
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled() && c->isMain) return c;
  return nullptr;
}

Camera* Camera::FindByObjectName(std::string_view objectName) {
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->gameObject().name() == objectName) return c;
  return nullptr;
}

void Camera::Describe(Fields& f) {
  f("fieldOfView", fieldOfView);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("backgroundColor", backgroundColor);
  f("clearColor", clearColor);
  f("depth", depth);
  f("cullingMask", cullingMask);
  f("isMain", isMain);
  // The stored value rather than aspect()'s result, so 0 keeps meaning "follow the screen".
  f("aspect", customAspect_);
}

}  // namespace engine
