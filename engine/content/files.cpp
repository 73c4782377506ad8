/*
 * Reads a whole file into a string, in binary mode so that line endings arrive unchanged.
 */
#include "engine/content/files.h"

#include <fstream>
#include <iterator>

namespace engine {

bool ReadWholeFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace engine
