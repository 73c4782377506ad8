/*
 * Keeps delayed work in one list sorted by due time, with no lock, so adding from another thread
 * is refused and that work dropped; each boundary takes the due front.
 */
#include "engine/services/scheduler.h"

#include <algorithm>
#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine::services {

Scheduler::Scheduler(const Clock& clock) : clock_(clock), mainThread_(std::this_thread::get_id()) {}

double Scheduler::Now() const { return clock_.UnscaledNow(); }

void Scheduler::After(double seconds, std::function<void()> work) {
    if (!RequireMainThread("scheduling service work")) return;
    Timer t{Now() + std::max(0.0, seconds), nextOrder_++, std::move(work)};
    // With entries due at 10.25 and 10.5, work added at 10.0 for 0.5 s lands after both, its order
    // number being higher.
    auto at = std::upper_bound(timers_.begin(), timers_.end(), t, [](const Timer& a, const Timer& b) {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    });
    timers_.insert(at, std::move(t));
}

void Scheduler::RunDue() {
    double now = Now();
    auto end = std::find_if(timers_.begin(), timers_.end(), [now](const Timer& t) { return t.due > now; });
    if (end == timers_.begin()) return;
    // Due timers leave the list before any runs, because their work may call After, whose insert
    // would invalidate iterators into timers_.
    std::vector<Timer> due(std::make_move_iterator(timers_.begin()), std::make_move_iterator(end));
    timers_.erase(timers_.begin(), end);
    for (auto& t : due) Guard("service notification", t.work);
}

bool Scheduler::RequireMainThread(std::string_view call) const {
    if (OnMainThread()) return true;
    log::Error("Services: " + std::string(call) + " must be called on the main thread; it is ignored");
    return false;
}

}  // namespace engine::services
