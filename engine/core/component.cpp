/*
 * Carries out a component's requests by passing them to its owner object or the current world. The
 * owner supplies the transform, name and active state, the world hears of enabled changes and its
 * scheduler runs the routines.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Name() const { return owner_->Name(); }

// On a prototype or without an owner only the flag changes; otherwise the world is told after the
// flag is set, so it sees the new state.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && !owner_->IsPrototype()) World::Current().OnComponentEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_ || !owner_->ActiveInHierarchy() || !IsAlive()) {
        log::Error("Routine could not be started because the object '" + (owner_ ? owner_->Name() : std::string()) +
                   "' is inactive");
        return {};
    }
    return World::Current().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    // Without a current runtime this does nothing.
    if (Runtime* r = Runtime::TryCurrent()) r->GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Runtime* r = Runtime::TryCurrent()) r->GetWorld().Routines().StopAll(*this);
}

const TypeInfo* Component::Type() const {
    // Only a found type is cached; after a null result the next call searches again.
    if (!type_) type_ = TypeRegistry::Get().FindFor(*this);
    return type_;
}

std::string Component::TypeName() const {
    const TypeInfo* t = Type();
    return t ? t->Name() : std::string("Component");
}

}  // namespace engine
