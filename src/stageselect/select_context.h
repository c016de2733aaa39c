// What the stage select screen reads from and tells the controller; shell/ implements it.
// Null while no controller is up: every stage but the first shows locked.
#pragma once

#include "common/seam.h"

namespace select_context {

class Controller {
 public:
  // The highest unlocked stage.
  virtual int ClearStage() const = 0;
  // How many stages have been cleared: every stage below the highest unlocked one, and
  // the last stage once it has been cleared.
  virtual int ClearedStages() const = 0;
  virtual int NowStage() const = 0;
  // The stars of the stage's best clear, 0 to 3 (0: none kept).
  virtual int Stars(int stage) const = 0;
  // Sets the current stage, then the play state, as a stage button does.
  virtual void PlayStage(int stage) = 0;
  // Back to the title, when the select screen is the one showing.
  virtual void LeaveSelect() = 0;

 protected:
  ~Controller() = default;
};

using ControllerSeam = Seam<Controller>;

}  // namespace select_context
