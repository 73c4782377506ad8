#pragma once
// A notification that code can subscribe to; a Subscription unsubscribes when it goes away.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/guard.h"

namespace engine {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Cancel();
            cancel_ = std::move(o.cancel_);
            o.cancel_ = nullptr;
        }
        return *this;
    }
    ~Subscription() { Cancel(); }
    void Cancel() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }

private:
    std::function<void()> cancel_;
};

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    Event() : state_(std::make_shared<State>()) {}

    [[nodiscard]] Subscription Subscribe(Handler h) {
        uint64_t id = ++state_->nextId;
        state_->handlers.push_back({id, std::move(h)});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                for (auto& e : s->handlers)
                    if (e.id == id) e.handler = nullptr;
            }
        });
    }

    // Each handler is guarded; one that throws does not keep the others from running. A handler
    // may subscribe, unsubscribe or raise the event again: a raise calls the handlers subscribed
    // when it began and still subscribed when their turn comes. Unsubscribed entries are swept
    // only once no raise runs, so that the positions of a running raise stay valid.
    void Raise(Args... args) {
        auto keep = state_;
        size_t n = keep->handlers.size();
        ++keep->raising;
        for (size_t i = 0; i < n; ++i) {
            Handler h = keep->handlers[i].handler;
            if (h) Guard("event handler", [&] { h(args...); });
        }
        if (--keep->raising == 0) std::erase_if(keep->handlers, [](const Entry& e) { return !e.handler; });
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& e : state_->handlers) n += e.handler != nullptr;
        return n;
    }

private:
    struct Entry {
        uint64_t id;
        Handler handler;
    };
    struct State {
        std::vector<Entry> handlers;
        uint64_t nextId = 0;
        int raising = 0;  // raises running now, nested ones included
    };
    std::shared_ptr<State> state_;
};

}  // namespace engine
