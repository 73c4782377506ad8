#pragma once
// Tasks of the services: the result of an asynchronous call (a dependency check, a fetch, an
// activation) that completes later, on the main thread or on the services' worker thread.
//
//   analytics.CheckAndFixDependenciesAsync().ContinueWith([](const Task<DependencyStatus>& t) {
//       // runs on the worker thread
//   });
//   remote.FetchAsync(0).ContinueWithOnMainThread([](const Task<>& t) {
//       // runs on the main thread, at a frame boundary
//   });
//
// A plain continuation always runs on the worker thread, also when the task had already
// completed when it was attached; a main-thread continuation always runs at the next frame
// boundary. Each returns the task of the continuation itself: it completes with the
// continuation's return value, or fails with the message of what it threw (which is also
// written to the log as an error).

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/guard.h"

namespace engine::services {

// Work handed to the main thread from any thread; run at the next frame boundary.
class MainThreadQueue {
public:
    void Post(std::function<void()> work);
    // Runs what was posted before this call, in order (main thread).
    void RunPosted();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};

// One background thread that runs posted work in order. It starts with the first post and stops
// (dropping what has not started) when stopped or destroyed.
class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // False once stopped: the work is dropped.
    bool Post(std::function<void()> work);
    void Stop();
    bool IsWorkerThread() const;
    // Waits until everything posted so far has run (false when `limit` passed first). A run on a
    // fixed time step waits at each frame boundary, so that its frames, which go as fast as the
    // machine allows, meet the worker's answers at the same frame every time.
    bool WaitUntilIdle(std::chrono::milliseconds limit);

private:
    void Loop();
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::function<void()>> queue_;
    std::thread thread_;
    std::thread::id id_;
    bool stopped_ = false;
    bool busy_ = false;
};

// Where the continuations of the services' tasks run.
struct Executors {
    MainThreadQueue mainThread;
    WorkerThread worker;
};

template <class T = void>
class Task;
template <class T = void>
class TaskSource;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct TaskState {
    explicit TaskState(std::weak_ptr<Executors> e) : executors(std::move(e)) {}
    std::mutex mutex;
    bool done = false;
    std::optional<Stored<T>> value;
    std::string error;
    // Each one posts its continuation to where it runs, given the state it belongs to. They hold
    // no reference to that state themselves: a task that never completes (the run quits first)
    // then frees its continuations with it instead of keeping itself alive through them.
    std::vector<std::function<void(const std::shared_ptr<TaskState>&)>> continuations;
    // The services own their executors; a task that outlives them runs no continuation.
    std::weak_ptr<Executors> executors;
};

template <class F, class T>
using ContinuationResult = std::invoke_result_t<F&, const Task<T>&>;

}  // namespace detail

template <class T>
class Task {
public:
    using Value = detail::Stored<T>;

    // An empty task: never completes.
    Task() = default;

    bool IsValid() const { return state_ != nullptr; }
    // Completed in any way: with a result or with a failure.
    bool IsCompleted() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }
    bool IsFaulted() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done && !state_->value;
    }
    bool IsCompletedSuccessfully() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->done && state_->value.has_value();
    }
    // The result; a default value while the task runs or when it failed (it never blocks).
    Value Result() const {
        if (!state_) return Value{};
        std::lock_guard lock(state_->mutex);
        return state_->value ? *state_->value : Value{};
    }
    // Why the task failed; empty when it did not.
    std::string ErrorMessage() const {
        if (!state_) return {};
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // `f(task)` on the worker thread once this task has completed.
    template <class F>
    Task<detail::ContinuationResult<F, T>> ContinueWith(F f) const {
        return Continue(std::move(f), false);
    }
    // `f(task)` on the main thread, at the first frame boundary after this task has completed.
    template <class F>
    Task<detail::ContinuationResult<F, T>> ContinueWithOnMainThread(F f) const {
        return Continue(std::move(f), true);
    }

private:
    friend class TaskSource<T>;
    explicit Task(std::shared_ptr<detail::TaskState<T>> s) : state_(std::move(s)) {}

    template <class F>
    Task<detail::ContinuationResult<F, T>> Continue(F f, bool onMainThread) const {
        using R = detail::ContinuationResult<F, T>;
        if (!state_) return {};
        TaskSource<R> next(state_->executors);
        std::weak_ptr<Executors> where = state_->executors;
        auto post = [where, onMainThread, next, f = std::move(f)](
                        const std::shared_ptr<detail::TaskState<T>>& state) mutable {
            auto e = where.lock();
            if (!e) return;  // the services are gone: nothing runs any more
            std::function<void()> run = [self = Task(state), next, f = std::move(f)]() mutable {
                if constexpr (std::is_void_v<R>) {
                    bool ok = Guard("task continuation", [&] { f(self); });
                    if (ok) next.SetResult();
                    else next.SetError("the continuation failed");
                } else {
                    std::optional<R> result;
                    bool ok = Guard("task continuation", [&] { result.emplace(f(self)); });
                    if (ok) next.SetResult(std::move(*result));
                    else next.SetError("the continuation failed");
                }
            };
            if (onMainThread) e->mainThread.Post(std::move(run));
            else e->worker.Post(std::move(run));
        };
        bool doneAlready = false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) doneAlready = true;
            else state_->continuations.push_back(post);
        }
        if (doneAlready) post(state_);
        return next.GetTask();
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

// The producing side of a task: the service that runs the work completes it once.
template <class T>
class TaskSource {
public:
    explicit TaskSource(std::weak_ptr<Executors> executors)
        : state_(std::make_shared<detail::TaskState<T>>(std::move(executors))) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    template <class U = T>
        requires(!std::is_void_v<U>)
    void SetResult(detail::Stored<U> value) {
        Complete([&] { state_->value.emplace(std::move(value)); });
    }
    template <class U = T>
        requires std::is_void_v<U>
    void SetResult() {
        Complete([&] { state_->value.emplace(); });
    }
    void SetError(std::string message) {
        Complete([&] { state_->error = std::move(message); });
    }

private:
    template <class Fill>
    void Complete(Fill fill) {
        decltype(state_->continuations) continuations;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->done) return;  // a task completes once
            fill();
            state_->done = true;
            continuations.swap(state_->continuations);
        }
        for (auto& c : continuations) c(state_);
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

}  // namespace engine::services
