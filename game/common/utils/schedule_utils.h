#pragma once
// Delayed actions on a hidden host that survives scene loads. The scene loader cancels every
// pending one at each scene switch, so that nothing of one scene runs in the next.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace game {

class ScheduleUtils {
  public:
    // Runs routines only; it has no behaviour of its own.
    class RoutineHost : public engine::Component {};

    // Runs `task` once after `delay` seconds of scaled game time, never inside this call (a delay
    // of 0 or less runs it on a later frame). Without a task: an empty handle, and no host is made.
    static engine::RoutineHandle DelayTask(float delay, std::function<void()> task);
    // Drops every pending action without running it; the host stays.
    static void StopAllRoutines();

    // The host, if it has been made and still lives (tests look at it).
    static RoutineHost* Scheduler() { return scheduler.Get(); }

  private:
    static void InitSchedulerIfNeeded();
    static engine::Routine DelayRoutine(float delay, std::function<void()> task);

    static inline engine::Ref<RoutineHost> scheduler;
};

}  // namespace game
