#include "gameplay/TutorialGuide.h"

#include <algorithm>
#include <string_view>

#include "gameplay/PlayerFire.h"
#include "platform/draw2d.h"
#include "platform/ui.h"

float TutorialGuide::WidestLine(std::string_view text, float size) {
  float widest = 0;
  for (;;) {
    const std::size_t end = text.find('\n');
    widest = std::max(widest, engine::draw::MeasureText(text.substr(0, end), size));
    if (end == std::string_view::npos) return widest;
    text.remove_prefix(end + 1);
  }
}

void TutorialGuide::Start() {
  pf.clear();
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>()) pf.emplace_back(ball);
  for (engine::Transform* child : transform().children()) {
    if (auto* text = child->gameObject().GetComponent<ui::Text>()) {
      line_ = text;
      fullSize_ = text->fontSize();
      break;
    }
  }
  FitLine();
}

void TutorialGuide::Update() {
  for (auto& ball : pf) {
    if (ball && ball->mSTATE() == PlayerFire::_FIRE) {
      gameObject().SetActive(false);
      return;
    }
  }
  FitLine();  // the window may have been resized
}

void TutorialGuide::FitLine() {
  if (!line_ || fullSize_ <= 0) return;
  auto* box = dynamic_cast<ui::RectTransform*>(&line_->transform());
  if (!box) return;
  // Measured again only when the box or the line changes: not every frame.
  if (box->size().x == fittedWidth_ && line_->text() == fittedText_) return;
  fittedWidth_ = box->size().x;
  fittedText_ = line_->text();
  const float width = WidestLine(fittedText_, fullSize_);
  if (width <= 0) return;
  line_->SetFontSize(fullSize_ * std::clamp(fittedWidth_ / width, 0.0f, 1.0f));
}
