#pragma once
// Callback lists: ordered actions set up in content and invoked in order. Each action names a
// target object, an operation of the registry ("SceneObject.SetActive", "ResultSequence.Happen")
// and, where the operation takes one, its argument. In a list that carries an argument
// (CallbackList<int32_t>), an action without its own argument receives the list's.
//
// Content: [ { "target": "door", "call": "ResultSequence.Happen" },
//            { "target": "key", "call": "SceneObject.SetActive", "args": [false] } ]
//
// Code may also add listeners; those are not part of the content and are not copied.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/codecs.h"
#include "engine/core/guard.h"
#include "engine/core/reflect.h"

namespace engine {

struct CallbackAction {
    Ref<SceneObject> target;
    const TypeInfo* type = nullptr;  // the component type; null for the object itself
    const OpDesc* op = nullptr;
    std::string call;                // "Type.Operation" as written
    bool hasArg = false;
    Value arg;
    Value arg2;  // the second argument of an operation that takes two
};

class CallbackListBase {
public:
    const std::vector<CallbackAction>& Actions() const { return actions_; }
    std::vector<CallbackAction>& Actions() { return actions_; }
    size_t Count() const { return actions_.size(); }

protected:
    // Runs every action in order; an action that fails is logged and the next one runs.
    void InvokeActions(const Value* listArg) const;
    std::vector<CallbackAction> actions_;

    friend class CallbackListCodec;
};

// The listeners that code added to a list. A listener may add or remove listeners, or have its
// list destroyed, while the list runs: a run calls the listeners that were there when it began,
// each of them once, and a change made meanwhile applies from the next run on.
template <class Fn>
class CallbackListeners {
public:
    void Add(Fn l) {
        Unshare();
        listeners_->push_back(std::move(l));
    }
    // The running listeners stay alive until their run ends.
    void Clear() { listeners_.reset(); }
    size_t Count() const { return listeners_ ? listeners_->size() : 0; }

    template <class... A>
    void Call(A&&... args) const {
        // Shared with the run, so that a change made meanwhile copies instead of touching it.
        std::shared_ptr<const std::vector<Fn>> running = listeners_;
        if (!running) return;
        for (const Fn& l : *running)
            if (l) Guard("callback listener", [&] { l(args...); });
    }

private:
    // Copy on write: a list that a run shares is copied before it changes.
    void Unshare() {
        if (!listeners_) listeners_ = std::make_shared<std::vector<Fn>>();
        else if (listeners_.use_count() > 1) listeners_ = std::make_shared<std::vector<Fn>>(*listeners_);
    }
    std::shared_ptr<std::vector<Fn>> listeners_;
};

template <class... Args>
class CallbackList;

template <>
class CallbackList<> : public CallbackListBase {
public:
    using Listener = std::function<void()>;
    void Invoke() const {
        InvokeActions(nullptr);
        listeners_.Call();
    }
    void AddListener(Listener l) { listeners_.Add(std::move(l)); }
    void RemoveAllListeners() { listeners_.Clear(); }
    size_t ListenerCount() const { return listeners_.Count(); }

private:
    CallbackListeners<Listener> listeners_;
};

template <class A>
class CallbackList<A> : public CallbackListBase {
public:
    using Listener = std::function<void(A)>;
    void Invoke(A a) const {
        Value v = ToValue(a);
        InvokeActions(&v);
        listeners_.Call(a);
    }
    void AddListener(Listener l) { listeners_.Add(std::move(l)); }
    void RemoveAllListeners() { listeners_.Clear(); }
    size_t ListenerCount() const { return listeners_.Count(); }

private:
    static Value ToValue(A a) {
        using U = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<U, bool>) return Value(a);
        else if constexpr (std::is_enum_v<U> || std::is_integral_v<U>) return Value(static_cast<int32_t>(a));
        else if constexpr (std::is_floating_point_v<U>) return Value(static_cast<float>(a));
        else return Value(std::string(a));
    }
    CallbackListeners<Listener> listeners_;
};

// Reads and copies callback lists; `listArg` is the kind of argument the list itself carries.
class CallbackListCodec : public FieldCodec {
public:
    explicit CallbackListCodec(ValueKind listArg) : listArg_(listArg) {}
    std::string Describe() const override;
    FieldTarget Target() const override { return {FieldTarget::Kind::Actions}; }

protected:
    void ReadList(CallbackListBase& list, const nlohmann::json& j, ReadContext& ctx) const;
    nlohmann::ordered_json WriteList(const CallbackListBase& list) const;
    void CopyList(const CallbackListBase& src, CallbackListBase& dst, CopyContext& ctx) const;

private:
    ValueKind listArg_;
};

template <class L>
class CallbackListCodecFor final : public CallbackListCodec {
public:
    using CallbackListCodec::CallbackListCodec;
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        ReadList(*static_cast<L*>(field), j, ctx);
    }
    nlohmann::ordered_json Write(const void* field) const override { return WriteList(*static_cast<const L*>(field)); }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        CopyList(*static_cast<const L*>(src), *static_cast<L*>(dst), ctx);
    }
};

template <class... Args>
struct CustomCodec<CallbackList<Args...>> {
    static const FieldCodec& Get() {
        if constexpr (sizeof...(Args) == 0) {
            static const CallbackListCodecFor<CallbackList<>> codec(ValueKind::None);
            return codec;
        } else {
            static const CallbackListCodecFor<CallbackList<Args...>> codec(ValueKindOf<Args...>());
            return codec;
        }
    }
};

}  // namespace engine
