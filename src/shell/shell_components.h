#pragma once

// Registers the controller, the screens and the small UI behaviours for scene files.
namespace shell {
void RegisterShellComponents();
}  // namespace shell
