// Every GL context the software driver makes keeps a few hundred bytes that it frees only
// at process end, from code without frame pointers, so the leak check can neither name
// nor suppress them by where they came from. Under the address sanitizer this hook turns
// the leak check off for this program (every other check stays on); the code under test
// here that is not GL is covered, leaks included, by the draw and headless tests.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }
