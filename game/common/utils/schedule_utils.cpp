/*
 * Runs a callback later as a coroutine on a host object, which is made at the first request and
 * made again if it has since been destroyed.
 */
#include "game/common/utils/schedule_utils.h"

#include "engine/core/scene_object.h"

namespace game {

engine::RoutineHandle ScheduleUtils::DelayTask(float delay, std::function<void()> task) {
    if (!task) return {};
    InitSchedulerIfNeeded();
    return scheduler->StartRoutine(DelayRoutine(delay, std::move(task)));
}

void ScheduleUtils::StopAllRoutines() {
    if (scheduler) scheduler->StopAllRoutines();
}

void ScheduleUtils::InitSchedulerIfNeeded() {
    if (scheduler) return;
    engine::SceneObject* host = engine::SceneObject::Create("Scheduler");
    scheduler = &host->AddComponent<RoutineHost>();
    engine::KeepAcrossSceneLoads(host);
}

// Taken by value, the task lives in the coroutine's own frame across the wait.
engine::Routine ScheduleUtils::DelayRoutine(float delay, std::function<void()> task) {
    co_await engine::WaitSeconds(delay);
    task();
}

}  // namespace game
