// The checks `stagetool check` runs on a stage file: that it loads as a scene (the loader
// refuses malformed files and fields of the wrong kind), the game's own stage checks, and
// the layout rules a designer can break by hand: the camera where play expects it, balls
// in view and pieces inside the play area.
#pragma once

#include <string>
#include <vector>

namespace stagetool {

// One line per problem, each starting with the file's path; empty when the file is fine.
// `warnings`, when given, gets one line per oddity of a stage that still plays, in the
// same form ("PATH: warning: ...").
std::vector<std::string> StageFileProblems(const std::string& path, std::vector<std::string>* warnings = nullptr);

}  // namespace stagetool
