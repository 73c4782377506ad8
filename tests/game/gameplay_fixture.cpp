#include "gameplay_fixture.h"

#include <algorithm>

#include "engine/reflect.h"
#include "engine/time.h"

namespace gameplay_test {

void Recorder::Mark(std::string what) {
    marks.push_back(std::move(what));
    frames.push_back(engine::Time::FrameCount());
}

int64_t Recorder::FrameOf(const std::string& what) const {
    auto it = std::find(marks.begin(), marks.end(), what);
    return it == marks.end() ? -1 : frames[static_cast<size_t>(it - marks.begin())];
}

static engine::TypeRegistration<Recorder> registration("TestRecorder", [](auto& t) {
    t.Op("Mark", &Recorder::Mark);
    t.Op("MarkId", &Recorder::MarkId);
});

}  // namespace gameplay_test
