#pragma once
// Routines: C++20 coroutines that the engine resumes once per frame, after the frame's updates.
//
//   engine::Routine Blink(engine::Ref<SpriteRenderer> sr) {
//       while (sr) {
//           co_await engine::WaitSeconds(0.5f);   // scaled game time
//           ...
//       }
//   }
//   component.StartRoutine(Blink(sr));
//
// A routine runs synchronously up to its first wait when it is started. Waits: NextFrame(),
// WaitSeconds(s) (scaled game time; 0 or less still waits one frame), WaitRealSeconds(s),
// WaitUntil(pred) (checked at once, then once per frame), another Routine (runs inside this one
// and continues it when done), or a RoutineHandle (waits until that routine has ended).
//
// A routine must not refer to objects that may die before it: take Ref<T> handles or values as
// parameters, never references or captured lambdas.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "engine/core/routine_pool.h"

namespace engine {

class Component;
struct RoutineTask;

struct RoutineState {
    bool finished = false;
    RoutineTask* task = nullptr;
};

// Names a started routine: to stop it, to ask whether it still runs, or to wait for its end.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const { return state_ && !state_->finished; }
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<RoutineState>& State() const { return state_; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

private:
    std::shared_ptr<RoutineState> state_;
};

struct RoutineWait {
    enum class Kind { Frame, Seconds, RealSeconds, Until, Handle };
    Kind kind = Kind::Frame;
    double target = 0;
    const std::function<bool()>* predicate = nullptr;  // lives in the awaiting coroutine's frame
    RoutineState* other = nullptr;                      // kept alive by the awaiter
    int64_t frame = 0;                                  // when it began: a wait always outlasts its frame
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr exception;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
        // Frames come from the routines' free lists, not one heap block per call.
        static void* operator new(std::size_t size) { return detail::RoutineAllocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::RoutineFree(frame, size); }
    };

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

    // Awaiting a routine runs it inside the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };
    Awaiter operator co_await() && { return Awaiter{handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = nullptr;
    }
    Handle handle_;
};

namespace detail {
void SuspendOn(Routine::Handle h, const RoutineWait& wait);
double SecondsNow();
double RealSecondsNow();
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, RoutineWait{}); }
    void await_resume() const noexcept {}
};

// A wait of a fixed number of seconds of scaled game time. It can be made once and awaited
// again and again; each await starts its own count.
struct WaitSeconds {
    float seconds = 0;
    WaitSeconds() = default;
    explicit WaitSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, RoutineWait{RoutineWait::Kind::Seconds, detail::SecondsNow() + seconds});
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds = 0;
    explicit WaitRealSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, RoutineWait{RoutineWait::Kind::RealSeconds, detail::RealSecondsNow() + seconds});
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const { return !predicate || predicate(); }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, RoutineWait{RoutineWait::Kind::Until, 0, &predicate});
    }
    void await_resume() const noexcept {}
};

struct WaitRoutine {
    std::shared_ptr<RoutineState> state;
    explicit WaitRoutine(const RoutineHandle& h) : state(h.State()) {}
    bool await_ready() const noexcept { return !state || state->finished; }
    void await_suspend(Routine::Handle h) const {
        detail::SuspendOn(h, RoutineWait{RoutineWait::Kind::Handle, 0, nullptr, state.get()});
    }
    void await_resume() const noexcept {}
};

inline WaitRoutine operator co_await(const RoutineHandle& h) { return WaitRoutine(h); }

}  // namespace engine
