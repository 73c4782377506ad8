#pragma once
// Keeps every started routine and resumes them once per frame in the order they started.

#include <memory>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct RoutineTask {
    Routine::Handle root;
    Routine::Handle leaf;   // innermost running coroutine
    Component* host = nullptr;
    RoutineWait wait;
    std::shared_ptr<RoutineState> state;
    bool stopped = false;
    bool running = false;   // inside resume() right now
};

// A task and its block of the routines' free lists.
struct RoutineTaskDelete {
    void operator()(RoutineTask* t) const noexcept {
        t->~RoutineTask();
        detail::RoutineFree(t, sizeof(RoutineTask));
    }
};
using RoutineTaskPtr = std::unique_ptr<RoutineTask, RoutineTaskDelete>;

class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component& host, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(Component& host);
    void ResumeAll(int64_t frame, double now, double realNow);
    void StopEverything();
    size_t Count() const { return tasks_.size(); }

private:
    void Step(RoutineTask& task);
    void Finish(RoutineTask& task);
    bool Ready(const RoutineTask& task, int64_t frame, double now, double realNow) const;
    void Sweep();

    std::vector<RoutineTaskPtr> tasks_;
    bool needsSweep_ = false;
    int resumeDepth_ = 0;
};

}  // namespace engine
