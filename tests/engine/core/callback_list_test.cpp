// Callback lists and events whose listeners change them while they run: a listener that drops
// every listener, adds one, destroys the list or raises the event again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/core/event.h"

using namespace engine;

namespace {

// Long enough to live on the heap, so that a listener destroyed while it runs shows in its text.
const std::string kLongName = "a listener with a name that does not fit in a short string";

TEST(CallbackListListeners, ARunCallsTheListenersItBeganWithAndChangesCountFromTheNextRun) {
    struct Case {
        const char* what;
        // What the first listener does to the list, once, while it runs.
        void (*change)(CallbackList<>& list, int& added);
        size_t nextRunCalls;
    };
    const Case cases[] = {
        {"drops every listener", [](CallbackList<>& list, int&) { list.RemoveAllListeners(); }, 0},
        {"adds listeners",
         [](CallbackList<>& list, int& added) {
             for (int i = 0; i < 16; ++i) list.AddListener([&added] { ++added; });
         },
         3 + 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallbackList<> list;
        std::vector<std::string> calls;
        int added = 0;
        bool changed = false;
        // The listener's own state is read after the change, while it still runs.
        list.AddListener([&, name = kLongName] {
            calls.push_back("first");
            if (!changed) {
                changed = true;
                c.change(list, added);
            }
            calls.push_back(name);
        });
        list.AddListener([&] { calls.push_back("last"); });
        list.Invoke();
        EXPECT_EQ(calls, (std::vector<std::string>{"first", kLongName, "last"}));
        EXPECT_EQ(added, 0);
        calls.clear();
        list.Invoke();
        EXPECT_EQ(calls.size() + static_cast<size_t>(added), c.nextRunCalls);
        EXPECT_EQ(list.ListenerCount(), c.nextRunCalls == 0 ? 0u : 2u + 16u);
    }
}

TEST(CallbackListListeners, AListenerMayDestroyItsOwnList) {
    auto list = std::make_unique<CallbackList<int32_t>>();
    std::vector<std::string> calls;
    list->AddListener([&, name = kLongName](int32_t id) {
        list.reset();
        calls.push_back(name + " " + std::to_string(id));
    });
    list->AddListener([&](int32_t id) { calls.push_back("second " + std::to_string(id)); });
    list->Invoke(7);
    EXPECT_EQ(calls, (std::vector<std::string>{kLongName + " 7", "second 7"}));
}

TEST(EventHandlers, ARaiseInsideARaiseLeavesTheOuterOneItsOwnHandlers) {
    Event<> event;
    std::vector<std::string> calls;
    Subscription second, late;
    bool nested = false;
    Subscription first = event.Subscribe([&] {
        calls.push_back("first");
        if (nested) return;
        nested = true;
        second.Cancel();
        late = event.Subscribe([&] { calls.push_back("late"); });
        event.Raise();  // sweeps the cancelled handler out while the outer raise runs
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    event.Raise();
    // The inner raise calls the late handler; the outer one began without it.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
    calls.clear();
    event.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(event.Count(), 2u);
}

}  // namespace
