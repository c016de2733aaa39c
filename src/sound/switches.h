// The sound switches as the sound manager sees them; shell/ answers them from the
// controller's b_Sound_BGM and b_Sound_EFF. With no controller up everything is heard.
#pragma once

#include "common/seam.h"

namespace sound_switches {

class Switches {
 public:
  virtual bool MusicOn() const = 0;
  virtual bool EffectsOn() const = 0;

 protected:
  ~Switches() = default;
};

using SwitchesSeam = Seam<Switches>;

}  // namespace sound_switches
