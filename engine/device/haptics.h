#pragma once
// Haptic feedback: a global on/off switch and patterns of a kind. Through SDL's haptic support
// where the device has a haptic device (in a window); otherwise, and headless, the patterns are
// only recorded, which tests read. Nothing plays while the switch is off, and nothing falls back
// to another kind of vibration.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"

namespace engine {

enum class HapticKind : int32_t {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
    None,
};

class HapticsSystem final : public EngineSystem {
  public:
    // Makes a pattern felt; returns false when the device has no haptics.
    class Device {
      public:
        virtual ~Device() = default;
        virtual bool Play(HapticKind kind) = 0;
    };

    explicit HapticsSystem(bool headless);
    ~HapticsSystem() override;
    static HapticsSystem* Current();

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    void Play(HapticKind kind);

    // Every pattern played (with the switch on), in order.
    const std::vector<HapticKind>& Played() const { return played_; }
    bool HasDevice() const { return device_ != nullptr; }

  private:
    std::unique_ptr<Device> device_;
    std::vector<HapticKind> played_;
    bool enabled_ = true;
};

namespace haptics {
bool IsEnabled();
void SetEnabled(bool on);
void Play(HapticKind kind);
}  // namespace haptics

}  // namespace engine
