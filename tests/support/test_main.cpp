#include <gtest/gtest.h>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through captures; keep the console for gtest's own report.
    engine::log::SetStderrLevel(engine::LogLevel::Error);
    if (getenv("TRINKIT_TEST_LOG")) engine::log::SetStderrLevel(engine::LogLevel::Info);
    else engine::log::SetStderrEnabled(false);
    return RUN_ALL_TESTS();
}
