#pragma once
// Base of everything loaded from content files: sprites, sounds, templates, configuration assets.

#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // The content path it was loaded from ("resources/Chapter 1/Level_1.json").
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }

private:
    std::string path_;
};

}  // namespace engine
