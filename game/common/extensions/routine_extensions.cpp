/*
 * Resolves the host once per call and passes the work to it, leaving the handle untouched when the
 * host is gone.
 */
#include "game/common/extensions/routine_extensions.h"

namespace game::RoutineExtensions {

void Start(engine::RoutineHandle& running, engine::Routine routine,
           engine::Ref<engine::Component> behaviour) {
    engine::Component* host = behaviour.Get();
    if (!host) return;
    // Must precede the assignment, which overwrites the handle naming the old routine.
    if (running) host->StopRoutine(running);
    running = host->StartRoutine(std::move(routine));
}

void Stop(const engine::RoutineHandle& running, engine::Ref<engine::Component> behaviour) {
    engine::Component* host = behaviour.Get();
    if (!host || !running) return;
    host->StopRoutine(running);
}

}  // namespace game::RoutineExtensions
