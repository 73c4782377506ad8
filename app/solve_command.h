#pragma once
// `trinkit solve [--content DIR] [C-L | all] [--max-actions N] [--script-dir DIR]`: plays levels
// headless and searches every way through them; says per level whether it can be won, its
// shortest win, the moves that lose and the dead ends.

#include <string>
#include <vector>

namespace app {

// The arguments after "solve"; returns the exit code (0 every level can be won and has no dead
// end, 1 otherwise, 2 usage).
int RunSolve(const std::vector<std::string>& args);

}  // namespace app
