/*
 * Plays short vibrations through the first SDL haptic device. A static registration adds the
 * system when a runtime installs its standard systems, and the system opens the device unless the
 * run is headless. Calls from the haptics namespace look the system up in the current runtime and
 * do nothing when there is none. Without a device, requests are still recorded.
 */
#include "engine/device/haptics.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {

// A rumble of a strength and length for each kind; the notification kinds are a little longer.
struct Rumble {
    // SDL takes a rumble strength from 0 to 1.
    float strength;
    uint32_t millis;
};
Rumble RumbleOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return {0.2f, 10};
        case HapticKind::Success:
            return {0.5f, 40};
        case HapticKind::Warning:
            return {0.7f, 60};
        case HapticKind::Failure:
            return {0.9f, 80};
        case HapticKind::LightImpact:
            return {0.3f, 15};
        case HapticKind::MediumImpact:
            return {0.5f, 20};
        case HapticKind::HeavyImpact:
            return {0.8f, 25};
        case HapticKind::RigidImpact:
            return {1.0f, 10};
        case HapticKind::SoftImpact:
            return {0.4f, 30};
        case HapticKind::None:
            return {0, 0};
    }
    // Reached only by a value outside the cases above; its zero length makes SdlHaptic::Play
    // succeed without a rumble.
    return {0, 0};
}

class SdlHaptic final : public HapticsSystem::Device {
  public:
    explicit SdlHaptic(SDL_Haptic* h) : haptic_(h) {}
    // The device must close before its subsystem quits. SDL counts subsystem starts, so this quit
    // pairs with the one start in OpenSdlHaptic.
    ~SdlHaptic() override {
        SDL_HapticClose(haptic_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    bool Play(HapticKind kind) override {
        Rumble r = RumbleOf(kind);
        return r.millis == 0 || SDL_HapticRumblePlay(haptic_, r.strength, r.millis) == 0;
    }

  private:
    SDL_Haptic* haptic_;
};

// Returns null when there is no usable device, after undoing whatever had succeeded. On success
// the SdlHaptic owns both the handle and the subsystem start.
std::unique_ptr<HapticsSystem::Device> OpenSdlHaptic() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    SDL_Haptic* h = SDL_NumHaptics() > 0 ? SDL_HapticOpen(0) : nullptr;
    if (!h || SDL_HapticRumbleInit(h) != 0) {
        if (h) SDL_HapticClose(h);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
        return nullptr;
    }
    return std::make_unique<SdlHaptic>(h);
}

}  // namespace

HapticsSystem::HapticsSystem(bool headless) {
    if (!headless) device_ = OpenSdlHaptic();
}

HapticsSystem::~HapticsSystem() = default;

HapticsSystem* HapticsSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    // FindSystem compares exact types, so this relies on the system being added as a
    // HapticsSystem, as the registration below does.
    return r ? r->FindSystem<HapticsSystem>() : nullptr;
}

void HapticsSystem::Play(HapticKind kind) {
    if (!enabled_ || kind == HapticKind::None) return;
    // Recorded before the device is tried, so headless runs and failed rumbles are listed too;
    // disabled and None requests are not.
    played_.push_back(kind);
    if (device_ && !device_->Play(kind))
        log::Warning(std::string("A haptic pattern failed: ") + SDL_GetError());
}

namespace haptics {
bool IsEnabled() {
    HapticsSystem* s = HapticsSystem::Current();
    return s && s->IsEnabled();
}
void SetEnabled(bool on) {
    // With no runtime the setting is dropped, not kept for a later one.
    if (HapticsSystem* s = HapticsSystem::Current()) s->SetEnabled(on);
}
void Play(HapticKind kind) {
    if (HapticsSystem* s = HapticsSystem::Current()) s->Play(kind);
}
}  // namespace haptics

static EnumRegistration<HapticKind> hapticKind("HapticKind", {{"Selection", 0},
                                                              {"Success", 1},
                                                              {"Warning", 2},
                                                              {"Failure", 3},
                                                              {"LightImpact", 4},
                                                              {"MediumImpact", 5},
                                                              {"HeavyImpact", 6},
                                                              {"RigidImpact", 7},
                                                              {"SoftImpact", 8},
                                                              {"None", 9}},
    "The pattern of a vibration.");

// The lambda waits for a runtime because it needs that run's headless fact.
static StandardSystem hapticsSystem(510, [](Runtime& r) {
    r.AddSystem(std::make_unique<HapticsSystem>(r.Facts().headless));
});

}  // namespace engine
