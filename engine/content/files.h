#pragma once
// Reading whole files.

#include <filesystem>
#include <string>

namespace engine {

// The file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);

}  // namespace engine
