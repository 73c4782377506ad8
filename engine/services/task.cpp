/*
 * Carries work between threads through two queues guarded by mutexes: one is emptied by whoever
 * calls RunPosted, the other is served by a single thread of its own. Jobs run in the order posted
 * and outside the lock, so they may post more.
 */
#include "engine/services/task.h"

namespace engine::services {

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(work));
}

void MainThreadQueue::RunPosted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping out the batch lets a continuation post without a deadlock; what it posts waits
        // for the next call.
        batch.swap(posted_);
    }
    for (auto& work : batch) Guard("main-thread continuation", work);
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
}

WorkerThread::~WorkerThread() { Stop(); }

bool WorkerThread::Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
    queue_.push_back(std::move(work));
    // The thread starts with the first job. It waits in Loop for the mutex held here, so id_ is
    // set before a job runs.
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Loop(); });
        id_ = thread_.get_id();
    }
    wake_.notify_one();
    return true;
}

void WorkerThread::Stop() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // Jobs still queued are dropped, not run.
        queue_.clear();
        thread.swap(thread_);
        wake_.notify_one();
    }
    if (!thread.joinable()) return;
    // Stopped from a job of its own: it cannot wait for itself; the loop ends after the job.
    if (thread.get_id() == std::this_thread::get_id()) thread.detach();
    else thread.join();
}

bool WorkerThread::IsWorkerThread() const {
    std::lock_guard lock(mutex_);
    return id_ == std::this_thread::get_id();
}

bool WorkerThread::WaitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    if (id_ == std::this_thread::get_id()) return false;  // a job cannot wait for itself
    return idle_.wait_for(lock, limit, [this] { return stopped_ || (queue_.empty() && !busy_); });
}

void WorkerThread::Loop() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            // Cleared only after the last job and its captures are destroyed, so WaitUntilIdle
            // also waits for those.
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
            wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
            if (stopped_) {
                idle_.notify_all();
                return;
            }
            work = std::move(queue_.front());
            queue_.erase(queue_.begin());
            busy_ = true;
        }
        Guard("worker thread", work);
    }
}

}  // namespace engine::services
