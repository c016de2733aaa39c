// What the ad controller reads from the game controller; shell/ implements it. With no
// controller up the game is not in play.
#pragma once

#include "common/seam.h"

namespace ad_context {

class Controller {
 public:
  // A stage is being played: no banner is loaded over it.
  virtual bool Playing() const = 0;

 protected:
  ~Controller() = default;
};

using ControllerSeam = Seam<Controller>;

}  // namespace ad_context
