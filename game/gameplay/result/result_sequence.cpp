#include "game/gameplay/result/result_sequence.h"

#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/common/collections/collection_extensions.h"
#include "game/core/audio/audio_manager.h"
#include "game/gameplay/interactable/routine_host.h"
#include "game/gameplay/result/level_end_results.h"

namespace game {

void ResultSequence::Happen() {
    if (startingRuns > 0) {
        RoutineHost::Instance().StartRoutine(HappenNextFrame(this));
        return;
    }
    // An empty list is an index error (logged); the sequence does not start.
    const Result* last = CollectionExtensions::Last(results).get();
    if (dynamic_cast<const Lose*>(last))
        AudioManager::Instance()->PlaySound(SoundId::False);
    else if (dynamic_cast<const Win*>(last))
        AudioManager::Instance()->PlaySound(SoundId::True);
    // The first step of a run happens inside StartRoutine, up to the run's first wait.
    engine::Ref<ResultSequence> self = this;
    ++startingRuns;
    RoutineHost::Instance().StartRoutine(Play(self));
    if (ResultSequence* s = self.Get()) --s->startingRuns;
}

engine::Routine ResultSequence::HappenNextFrame(engine::Ref<ResultSequence> sequence) {
    co_await engine::NextFrame();
    if (ResultSequence* s = sequence.Get()) s->Happen();
}

// The results belong to the sequence, which may be destroyed meanwhile: the run checks it after
// every wait.
engine::Routine ResultSequence::Play(engine::Ref<ResultSequence> sequence) {
    for (size_t i = 0;; ++i) {
        ResultSequence* s = sequence.Get();
        if (!s || i >= s->results.size()) co_return;
        if (const Result* r = s->results[i].get(); r && r->Interval() > 0) {
            co_await engine::WaitSeconds(r->Interval());
            s = sequence.Get();
            if (!s || i >= s->results.size()) co_return;
        }
        Result* r = s->results[i].get();
        if (!r) {
            engine::log::Error("ResultSequence '" + s->Name() + "' has an empty result at " +
                               std::to_string(i));
            continue;
        }
        engine::Guard("ResultSequence", [r] { r->Happen(); });
    }
}

static engine::TypeRegistration<ResultSequence> registration("ResultSequence", [](auto& t) {
    t.Describe("A list of results played one after another; a callback list starts it with "
               "ResultSequence.Happen.");
    t.Field("results", &ResultSequence::results);
    t.Op("Happen", &ResultSequence::Happen);
});

}  // namespace game
