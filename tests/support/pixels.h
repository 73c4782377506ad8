#pragma once
// Comparing drawn colours in tests: channel by channel within a tolerance, with a readable failure.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

namespace testpixels {

inline ::testing::AssertionResult Near(engine::Color got, engine::Color want, float tolerance = 0.03f) {
    if (std::fabs(got.r - want.r) <= tolerance && std::fabs(got.g - want.g) <= tolerance &&
        std::fabs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

}  // namespace testpixels
