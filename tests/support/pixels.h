#pragma once
// Comparing drawn colours in tests: channel by channel within a tolerance, with a readable failure;
// and reading back a picture that a run wrote (a screenshot).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/core/math.h"
#include "engine/render/sprite.h"

namespace testpixels {

inline ::testing::AssertionResult Near(engine::Color got, engine::Color want, float tolerance = 0.03f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

// The pixels of a picture file (a PNG a run's `shot` wrote); false when it cannot be read.
inline bool ReadPng(const std::filesystem::path& file, engine::SpritePixels& out) {
    std::string error;
    auto s = engine::Sprite::FromFile(file.string(), &error);
    return s && s->ReadPixels(out, &error);
}

}  // namespace testpixels
