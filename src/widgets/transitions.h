// Whether a screen transition runs, as the widgets see it; shell/ answers it from the
// controller's b_change. With no controller up, none runs.
#pragma once

#include "common/seam.h"

namespace widgets {

class Transitions {
 public:
  virtual bool Running() const = 0;

 protected:
  ~Transitions() = default;
};

using TransitionsSeam = Seam<Transitions>;

}  // namespace widgets
