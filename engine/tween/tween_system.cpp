/*
 * Keeps tweens in reusable slots and advances them once per frame. Start fills a slot and lists it
 * in running_; Advance then takes the start value, computes the progress, writes the value and
 * runs the actions. Kill only marks a slot and bumps its generation, while Compact, at the end of
 * Advance, clears and recycles it. Game code called on the way may start, stop or restart tweens,
 * so the generation is compared again after such calls. Tween's methods look up their record anew
 * on each call and do nothing when it is gone.
 */
#include "engine/tween/tween_system.h"

#include <cmath>
#include <limits>

#include "engine/core/guard.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {
// Steps of the fixed clock add up with rounding; an end this close counts as reached.
constexpr double kEndTolerance = 1e-6;

// Ids start at 1, so a default-constructed handle, whose system id is 0, matches no system.
uint64_t NextSystemId() {
    static uint64_t next = 0;
    return ++next;
}

Vec3 Round(Vec3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}
}  // namespace

TweenSystem::TweenSystem(Runtime& runtime) : runtime_(runtime), id_(NextSystemId()) {}

TweenSystem* TweenSystem::Current() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<TweenSystem>() : nullptr;
}

Tween TweenSystem::HandleOf(uint32_t slot) const {
    Tween t;
    t.system_ = id_;
    t.slot_ = slot;
    t.generation_ = slots_[slot].generation;
    return t;
}

// A handle matches while its slot still has the generation it was made with: one made at
// generation 5 is dead once Kill has raised it to 6, even if the slot is in use again.
TweenSystem::Record* TweenSystem::Find(const Tween& handle) {
    if (handle.system_ != id_ || handle.slot_ >= slots_.size()) return nullptr;
    Record& r = slots_[handle.slot_];
    return r.alive && r.generation == handle.generation_ ? &r : nullptr;
}

Tween TweenSystem::Start(Request request) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        // slots_ is a deque, so appending leaves references to other records valid; Advance
        // depends on this when an action starts a tween.
        slots_.emplace_back();
        // Kills inside a frame must not allocate: room for every slot in the lists.
        if (freed_.capacity() < slots_.size()) {
            freed_.reserve(slots_.size() * 2);
            free_.reserve(slots_.size() * 2);
            running_.reserve(slots_.size() * 2);
        }
    }
    // A recycled record was reset by Compact, so delay, loops and actions are at their defaults
    // and only the requested fields are set here.
    Record& r = slots_[slot];
    r.alive = true;
    r.kind = request.kind;
    r.target = std::move(request.target);
    r.hasTarget = request.hasTarget;
    r.to = request.to;
    r.toRotation = request.toRotation;
    // Zero, negative and NaN durations all become 0, which finishes at the first step.
    r.duration = request.duration > 0 ? request.duration : 0;
    r.get = std::move(request.get);
    r.set = std::move(request.set);
    r.ease = defaultEase_;
    r.birthFrame = runtime_.GetClock().FrameCount();
    running_.push_back(slot);
    ++live_;
    return HandleOf(slot);
}

// Callers check TargetGone first, since the transform and renderer cases use the object without a
// null check.
void TweenSystem::Begin(uint32_t slot) {
    Record& r = slots_[slot];
    r.started = true;
    Object* o = r.target.Get();
    switch (r.kind) {
        case Kind::Position:
            r.from = static_cast<Transform*>(o)->Position();
            break;
        case Kind::LocalPosition:
            r.from = static_cast<Transform*>(o)->LocalPosition();
            break;
        case Kind::Rotation:
            r.fromRotation = static_cast<Transform*>(o)->Rotation();
            break;
        case Kind::RotationEuler:
            r.from = static_cast<Transform*>(o)->EulerAngles();
            break;
        case Kind::LocalScale:
            r.from = static_cast<Transform*>(o)->LocalScale();
            break;
        case Kind::Alpha:
            r.from.x = static_cast<SpriteRenderer*>(o)->color.a;
            break;
        case Kind::Float:
            // The getter is game code and may stop this very tween, so callers compare the
            // generation after Begin. If it throws, from.x keeps the value it had.
            if (r.get) Guard("tween getter", [&] { r.from.x = r.get(); });
            break;
    }
}

// The fraction is stretched over the curve's own key range: keys from 2 to 6 and a fraction of
// 0.25 evaluate at time 3. An empty curve falls back to Linear, not to the stored ease.
float TweenSystem::Progress(const Record& r, double loopFraction) const {
    auto t = static_cast<float>(loopFraction);
    if (r.useCurve && !r.curve.Empty()) {
        const auto& keys = r.curve.Keys();
        return r.curve.Evaluate(keys.front().time + t * (keys.back().time - keys.front().time));
    }
    return EaseValue(r.useCurve ? Ease::Linear : r.ease, t);
}

// An even number of yoyo loops ends back at the start: 2 loops give 0, 3 give 1. Endless tweens,
// which reach their end by being stopped with completion, use 1.
double TweenSystem::FinalFraction(const Record& r) {
    return r.loopType == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0 ? 0.0 : 1.0;
}

void TweenSystem::Apply(uint32_t slot, float p) {
    Record& r = slots_[slot];
    Object* o = r.target.Get();
    Vec3 v = Vec3::Lerp(r.from, r.to, p);
    if (r.snapping) v = Round(v);
    switch (r.kind) {
        case Kind::Position:
            static_cast<Transform*>(o)->SetPosition(v);
            break;
        case Kind::LocalPosition:
            static_cast<Transform*>(o)->SetLocalPosition(v);
            break;
        case Kind::Rotation:
            static_cast<Transform*>(o)->SetRotation(Quat::Slerp(r.fromRotation, r.toRotation, p));
            break;
        case Kind::RotationEuler:
            // Interpolates the angles themselves and without rounding, so snapping does not affect
            // it: from 0 to 720 degrees, a quarter of the way is 180.
            static_cast<Transform*>(o)->SetRotation(Quat::Euler(Vec3::Lerp(r.from, r.to, p)));
            break;
        case Kind::LocalScale:
            static_cast<Transform*>(o)->SetLocalScale(v);
            break;
        case Kind::Alpha:
            static_cast<SpriteRenderer*>(o)->color.a = v.x;
            break;
        case Kind::Float:
            if (r.set) Guard("tween setter", [&] { r.set(v.x); });
            break;
    }
}

// Raising the generation turns existing handles inactive at once. The alive check keeps a slot
// from entering freed_ twice, which would later hand it to two tweens.
void TweenSystem::Kill(uint32_t slot) {
    Record& r = slots_[slot];
    if (!r.alive) return;
    // The record's functions stay until Compact: one of them may be running right now.
    r.alive = false;
    ++r.generation;
    freed_.push_back(slot);
    --live_;
}

// Shifts the entries of running_, so it must not be called while a loop walks that list by index.
// It is also what makes killed slots available to Start, so a slot is never listed twice in
// running_.
void TweenSystem::Compact() {
    if (freed_.empty()) return;
    for (uint32_t slot : freed_) {
        Record& r = slots_[slot];
        uint32_t generation = r.generation;
        r = Record{};
        // The generation survives the reset; starting again from its default could make an old
        // handle match a new tween.
        r.generation = generation;
        free_.push_back(slot);
    }
    freed_.clear();
    std::erase_if(running_, [this](uint32_t slot) { return !slots_[slot].alive; });
}

namespace {
// Runs one of a tween's actions. It is moved out while it runs, so that it may stop, restart or
// re-configure its own tween; it goes back unless it was replaced meanwhile.
template <class Rec, class Member>
void RunAction(std::deque<Rec>& slots, uint32_t slot, Member member, const char* where) {
    uint32_t generation = slots[slot].generation;
    std::function<void()> action = std::move(slots[slot].*member);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly for the
    // replacement test below.
    slots[slot].*member = nullptr;
    Guard(where, [&] { action(); });
    Rec& r = slots[slot];
    // A changed generation means the action stopped its own tween, and the function is then
    // dropped instead of put back.
    if (r.generation == generation && !(r.*member)) r.*member = std::move(action);
}
}  // namespace

void TweenSystem::Advance() {
    const Clock& clock = runtime_.GetClock();
    const int64_t frame = clock.FrameCount();
    const double scaled = clock.Delta(), unscaled = clock.UnscaledDelta();
    const size_t count = running_.size();  // tweens started meanwhile wait for the next frame
    // Walks by index because actions may append to running_ and reallocate it; nothing is removed
    // before Compact.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = running_[i];
        Record& r = slots_[slot];
        if (!r.alive || r.complete || r.birthFrame == frame) continue;
        if (TargetGone(r)) {
            Kill(slot);
            continue;
        }
        r.elapsed += r.unscaled ? unscaled : scaled;
        // Elapsed time includes the delay, so overshoot carries into the tween: a delay of 0.5
        // with 0.6 elapsed starts at t = 0.1. A negative t means it is still waiting.
        const double t = r.elapsed - r.delay;
        if (t + kEndTolerance < 0) continue;
        const uint32_t generation = r.generation;
        if (!r.started) Begin(slot);
        // Reading r here is valid even after a kill, because the record is not reset until
        // Compact.
        if (r.generation != generation) continue;

        bool finished = true;
        // Holds for the last step, and also for a zero duration, which ends at once whatever the
        // loop count.
        double fraction = FinalFraction(r);
        if (r.duration > 0) {
            const double total = r.loops < 0 ? std::numeric_limits<double>::infinity()
                                             : static_cast<double>(r.duration) * r.loops;
            if (t + kEndTolerance < total) {
                finished = false;
                // Duration 0.5, three yoyo loops, t = 0.7: the total is 1.5, loop is 1 and the
                // fraction 0.4, which the odd loop turns into 0.6.
                const double loop = std::floor((t + kEndTolerance) / r.duration);
                // The tolerance can select the next loop slightly early, making the difference a
                // tiny negative number; the clamp turns it into 0.
                fraction = std::clamp((t - loop * r.duration) / r.duration, 0.0, 1.0);
                if (r.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) fraction = 1 - fraction;
            }
        }
        Apply(slot, Progress(r, fraction));
        if (r.generation != generation) continue;
        if (r.onUpdate) RunAction(slots_, slot, &Record::onUpdate, "tween update action");
        if (r.generation != generation || !finished) continue;
        // Set before the action runs, so that a Restart from inside it can clear the flag; the
        // check after the action then leaves the tween alive.
        r.complete = true;
        if (r.onComplete) RunAction(slots_, slot, &Record::onComplete, "tween completion action");
        if (r.generation == generation && r.complete && r.autoKill) Kill(slot);
    }
    Compact();
}

void TweenSystem::StopSlot(uint32_t slot, bool complete) {
    Record& r = slots_[slot];
    if (!r.alive) return;
    // A tween already complete is just killed, so its completion action does not run a second
    // time.
    if (!complete || r.complete || TargetGone(r)) {
        Kill(slot);
        return;
    }
    const uint32_t generation = r.generation;
    // A tween stopped during its delay still needs its start value, because an even yoyo count
    // ends there.
    if (!r.started) Begin(slot);
    if (r.generation == generation) Apply(slot, Progress(r, FinalFraction(r)));
    if (r.generation != generation) return;
    // Set first so that a completing Stop from inside the action kills the tween instead of
    // running the action again.
    r.complete = true;
    if (r.onComplete) RunAction(slots_, slot, &Record::onComplete, "tween completion action");
    // Kills whatever autoKill says, and also when the action restarted the tween.
    if (slots_[slot].generation == generation) Kill(slot);
}

void TweenSystem::Restart(uint32_t slot) {
    Record& r = slots_[slot];
    if (!r.alive) return;
    r.elapsed = 0;
    r.complete = false;
    // Counts as born again in this frame, so the next step comes in a later one.
    r.birthFrame = runtime_.GetClock().FrameCount();
    // Writes the beginning value immediately, without waiting out the delay. A tween that never
    // started has no start value yet and writes nothing.
    if (r.started && !TargetGone(r)) Apply(slot, Progress(r, 0));
}

int TweenSystem::StopAll(bool complete) {
    int stopped = 0;
    const size_t count = running_.size();
    // The count is fixed beforehand, so tweens started by completion actions are left running.
    // Each slot's alive flag is tested on its turn, as an earlier action may have stopped it.
    for (size_t i = 0; i < count; ++i) {
        if (!slots_[running_[i]].alive) continue;
        StopSlot(running_[i], complete);
        ++stopped;
    }
    return stopped;
}

int TweenSystem::StopTweensOf(const Object& target, bool complete) {
    int stopped = 0;
    const size_t count = running_.size();
    for (size_t i = 0; i < count; ++i) {
        const Record& r = slots_[running_[i]];
        // Tweens started without a target are skipped; the others are matched by the object's
        // address.
        if (!r.alive || !r.hasTarget || r.target.Identity() != static_cast<const void*>(&target)) continue;
        StopSlot(running_[i], complete);
        ++stopped;
    }
    return stopped;
}

// ---- the handle ------------------------------------------------------------------------------

TweenSystem::Record* TweenSystem::Lookup(const Tween& handle) {
    TweenSystem* s = Current();
    return s ? s->Find(handle) : nullptr;
}

bool Tween::IsActive() const {
    return TweenSystem::Lookup(*this) != nullptr;
}

bool Tween::IsPlaying() const {
    const auto* r = TweenSystem::Lookup(*this);
    return r && !r->complete;
}

bool Tween::IsComplete() const {
    const auto* r = TweenSystem::Lookup(*this);
    return r && r->complete;
}

float Tween::Duration() const {
    const auto* r = TweenSystem::Lookup(*this);
    return r ? r->duration : 0;
}

float Tween::Delay() const {
    const auto* r = TweenSystem::Lookup(*this);
    return r ? r->delay : 0;
}

float Tween::Elapsed() const {
    const auto* r = TweenSystem::Lookup(*this);
    return r ? static_cast<float>(r->elapsed) : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = TweenSystem::Lookup(*this)) {
        r->ease = ease;
        r->useCurve = false;
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (auto* r = TweenSystem::Lookup(*this)) {
        r->curve = curve;
        r->useCurve = true;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Advance subtracts the delay afresh each frame, so changing it midway shifts the tween: with
    // 0.3 elapsed, a new delay of 0.5 makes it wait again.
    if (auto* r = TweenSystem::Lookup(*this)) r->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* r = TweenSystem::Lookup(*this)) {
        // Every negative count becomes -1, the endless form, and 0 is raised to 1.
        r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    if (auto* r = TweenSystem::Lookup(*this)) r->onComplete = std::move(action);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> action) {
    if (auto* r = TweenSystem::Lookup(*this)) r->onUpdate = std::move(action);
    return *this;
}

Tween& Tween::SetSnapping(bool snap) {
    if (auto* r = TweenSystem::Lookup(*this)) r->snapping = snap;
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (auto* r = TweenSystem::Lookup(*this)) r->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto* r = TweenSystem::Lookup(*this)) r->autoKill = autoKill;
    return *this;
}

void Tween::Restart() {
    // A successful Lookup implies that Current is not null and that slot_ is within range.
    if (TweenSystem::Lookup(*this)) TweenSystem::Current()->Restart(slot_);
}

void Tween::Stop(bool complete) {
    if (TweenSystem::Lookup(*this)) TweenSystem::Current()->StopSlot(slot_, complete);
}

static StandardSystem tweenSystem(300, [](Runtime& r) { r.AddSystem(std::make_unique<TweenSystem>(r)); });

}  // namespace engine
