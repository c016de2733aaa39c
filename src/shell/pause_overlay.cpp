#include "shell/pause_overlay.h"

void PauseOverlay::Update() {
  engine::Transform& t = transform();
  if (t.childCount() == 0) return;
  engine::GameObject& shown = t.GetChild(0).gameObject();
  const bool away = engine::Input().inBackground();
  if (shown.activeSelf() != away) shown.SetActive(away);
}
