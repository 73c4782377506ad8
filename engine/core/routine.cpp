/*
 * Drives coroutines by hand: starting a routine wraps its frame in a task and runs it to its first
 * wait, and a later pass resumes the tasks whose wait is over. A task keeps both the root frame,
 * which it owns, and the leaf, the innermost frame, which is the one to resume. The awaiters move
 * the leaf down into an awaited routine and back up when that ends. Ending a task and erasing it
 * are separate steps, because a routine may stop itself or others while frames are still
 * executing.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/runtime.h"

namespace engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // The child's frame dies with the Routine object that the parent awaited, so the leaf must
        // leave it before the parent runs on.
        if (p.task) p.task->leaf = p.parent;
        return p.parent;
    }
    // A root has no parent: control returns to Step, with the frame suspended at its end so that
    // done() and the stored exception can still be read.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.parent = parent;
    // The child shares its parent's task, so a wait at any depth is recorded where the scheduler
    // looks.
    cp.task = parent.promise().task;
    if (cp.task) cp.task->leaf = child;
    return child;
}

void Routine::Awaiter::await_resume() {
    // A child's exception climbs one parent at a time; if none catches it, it ends in the root's
    // promise and Step reports it.
    if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
}

namespace detail {
void SuspendOn(Routine::Handle h, const RoutineWait& wait) {
    if (RoutineTask* t = h.promise().task) {
        t->wait = wait;
        t->wait.frame = Runtime::Current().GetClock().FrameCount();
        t->leaf = h;
    }
}
double SecondsNow() { return Runtime::Current().GetClock().Now(); }
double RealSecondsNow() { return Runtime::Current().GetClock().Realtime(); }
}  // namespace detail

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    if (!routine) return {};
    RoutineTaskPtr task(new (detail::RoutineAllocate(sizeof(RoutineTask))) RoutineTask());
    task->root = routine.Release();
    task->leaf = task->root;
    task->host = &host;
    task->state = std::allocate_shared<RoutineState>(detail::RoutineAllocator<RoutineState>());
    task->state->task = task.get();
    // Must precede Step, since SuspendOn records nothing for a frame without a task.
    task->root.promise().task = task.get();
    ++host.routineCount_;
    RoutineTask& ref = *task;
    RoutineHandle handle(task->state);
    tasks_.push_back(std::move(task));
    Step(ref);  // runs up to the first wait
    return handle;
}

void RoutineScheduler::Step(RoutineTask& task) {
    task.running = true;
    ++resumeDepth_;
    task.leaf.resume();
    --resumeDepth_;
    task.running = false;
    if (task.root.done()) {
        if (auto e = task.root.promise().exception) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                ReportException("routine", &ex);
            } catch (...) {
                ReportException("routine", nullptr);
            }
        }
        Finish(task);
    } else if (task.stopped) {
        Finish(task);
    }
}

void RoutineScheduler::Finish(RoutineTask& task) {
    // Makes a second call harmless, as when a routine stops itself and Step then gets here again.
    if (task.state->finished) return;
    task.state->finished = true;
    task.state->task = nullptr;
    if (task.host) {
        --task.host->routineCount_;
        task.host = nullptr;
    }
    task.stopped = true;
    needsSweep_ = true;
    // An executing frame cannot be destroyed, so it is left for Sweep.
    if (!task.running && task.root) {
        task.root.destroy();
        task.root = nullptr;
        task.leaf = nullptr;
    }
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (!handle.State() || handle.State()->finished) return;
    RoutineTask* t = handle.State()->task;
    if (!t) return;
    t->stopped = true;
    Finish(*t);
}

void RoutineScheduler::StopAll(Component& host) {
    if (host.routineCount_ == 0) return;
    for (auto& t : tasks_) {
        if (t->host == &host && !t->stopped) {
            t->stopped = true;
            Finish(*t);
        }
    }
}

bool RoutineScheduler::Ready(const RoutineTask& t, int64_t frame, double now, double realNow) const {
    // Absorbs rounding: with a target of 2.5, a clock at 2.49999995 already counts as due.
    constexpr double eps = 1e-7;
    // A wait begun in frame 10 is ready in frame 11 at the earliest, even for zero seconds.
    if (frame <= t.wait.frame) return false;  // started waiting in this very frame
    switch (t.wait.kind) {
        case RoutineWait::Kind::Frame: return true;
        case RoutineWait::Kind::Seconds: return now + eps >= t.wait.target;
        case RoutineWait::Kind::RealSeconds: return realNow + eps >= t.wait.target;
        case RoutineWait::Kind::Until: {
            bool ok = true;
            Guard("routine wait condition", [&] { ok = !t.wait.predicate || (*t.wait.predicate)(); });
            return ok;
        }
        case RoutineWait::Kind::Handle: return !t.wait.other || t.wait.other->finished;
    }
    return true;
}

void RoutineScheduler::ResumeAll(int64_t frame, double now, double realNow) {
    size_t n = tasks_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        // Looked up by index each time, because a step may start routines and reallocate tasks_.
        RoutineTask& t = *tasks_[i];
        if (t.stopped || t.running) continue;
        if (!Ready(t, frame, now, realNow)) continue;
        if (t.stopped) continue;  // a wait condition may have stopped it
        Step(t);
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    // With a step still on the stack the flag stays set, and a later sweep does the work.
    if (!needsSweep_ || resumeDepth_ > 0) return;
    needsSweep_ = false;
    std::erase_if(tasks_, [](const RoutineTaskPtr& t) {
        if (!t->stopped || t->running) return false;
        if (t->root) t->root.destroy();
        return true;
    });
}

void RoutineScheduler::StopEverything() {
    for (auto& t : tasks_) {
        if (!t->stopped) {
            t->stopped = true;
            Finish(*t);
        }
    }
    Sweep();
}

}  // namespace engine
