#pragma once
// Starting and stopping a routine on a host component that may be gone. A routine that is
// started again and again keeps its handle in one place (`running`), so that starting it anew
// first stops the one that runs:
//
//   RoutineExtensions::Start(blinking, Blink(), host);   // stops the last Blink, starts this one
//   RoutineExtensions::Stop(blinking, host);

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game::RoutineExtensions {

// Stops on `behaviour` the routine that `running` names, then starts `routine` there and names
// it in `running`. Nothing happens (the routine never runs) when the host is absent or destroyed.
void Start(engine::RoutineHandle& running, engine::Routine routine, engine::Ref<engine::Component> behaviour);

// Stops the routine that `running` names on `behaviour`; nothing when either is absent or the
// host is destroyed.
void Stop(const engine::RoutineHandle& running, engine::Ref<engine::Component> behaviour);

}  // namespace game::RoutineExtensions
