#include "game/common/utils/log_utils.h"

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace game {

namespace {
// A channel times 255, truncated toward zero; values outside 0..1 are held at the ends, NaN is 0.
unsigned ChannelByte(float c) { return static_cast<unsigned>(engine::Clamp01(c) * 255.0f); }
}  // namespace

void LogUtils::Log(engine::Color color, std::string_view log) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "#%02X%02X%02X", ChannelByte(color.r), ChannelByte(color.g),
                  ChannelByte(color.b));
    engine::log::Info(std::string("<color=") + tag + ">" + std::string(log) + "</color>");
}

}  // namespace game
