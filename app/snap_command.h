#pragma once
// `trinkit snap [--content DIR] FILE...`: puts every object of the content files that has a snap
// grid (SnapPosition) on it, writing the snapped local positions into the files.

#include <string>
#include <vector>

namespace app {

int RunSnap(const std::vector<std::string>& args);

}  // namespace app
