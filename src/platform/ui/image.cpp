#include "platform/ui/ui_tree.h"

namespace ui {

void Image::SetPicture(std::string name) {
  picture_ = std::move(name);
  reportedMissing_ = false;
}

void Image::Draw(engine::draw::DrawList& list, const engine::draw::Rect& box, float rotationDegrees, float) const {
  const Color c = DrawColor();
  if (c.a <= 0) return;
  engine::draw::PictureId id = 0;
  if (!picture_.empty()) {
    id = engine::draw::FindPicture(picture_);
    if (!id && !reportedMissing_) {
      engine::Log("Image \"" + engine::EscapeForLog(detail::PathOf(gameObject())) + "\": no picture named \"" +
                  engine::EscapeForLog(picture_) + "\"; drawn as plain colour");
      reportedMissing_ = true;
    }
  }
  list.Add(engine::draw::Quad{box, c, id, rotationDegrees});
}

void Image::Describe(engine::Fields& f) {
  Graphic::Describe(f);
  // Read through a copy, so that a changed name goes through SetPicture and a missing picture is
  // reported again.
  std::string picture = picture_;
  f("picture", picture);
  if (picture != picture_) SetPicture(std::move(picture));
}

}  // namespace ui
