/*
 * Forwards a click on the button to its onClick event.
 */
#include "platform/ui.h"

namespace ui {

void Button::OnPointerClick(const PointerEvent&) { onClick.Invoke(); }

}  // namespace ui
