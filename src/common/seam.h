// A seam: how a lower game folder reaches the controller without naming it. The folder
// declares a small interface; shell/ implements it over the controller and installs a
// finder at start-up (see shell/controller_seams.cpp). Find() answers null while no
// controller is up (a stage opened on its own, a test without the main scene), exactly
// as the controller's own accessor would.
#pragma once

#include <utility>

template <class Interface>
class Seam {
 public:
  using Finder = Interface* (*)();
  // Main thread, at start-up; installing again replaces the finder. Answers the finder it
  // replaced, so that a test standing in for the controller can put the shell's back.
  static Finder Install(Finder find) { return std::exchange(find_, find); }
  static Interface* Find() { return find_ ? find_() : nullptr; }

 private:
  static inline Finder find_ = nullptr;
};
