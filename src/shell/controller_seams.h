// The controller behind the seams of the folders below the shell (play, stage select,
// sound, ads, widgets): each answers through UIMain::Instance(), so a seam finds nothing
// exactly when no controller is up.
#pragma once

// Installs every seam; called once by the shell's component registration.
namespace shell {
void InstallControllerSeams();
}  // namespace shell
