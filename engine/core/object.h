#pragma once
// Engine objects (scene objects and components) and the handles game code keeps to them.
// A Ref<T> reads as empty once its object has been destroyed, in every presence test.

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

namespace detail {
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    Object() : life_(std::make_shared<detail::Life>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_->alive; }
    // Stable for the object's lifetime; used for identity and stable ordering.
    uint64_t InstanceId() const { return id_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    template <class T>
    friend class Ref;
    std::shared_ptr<detail::Life> life_;
    uint64_t id_ = NextId();
    static uint64_t NextId();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit from a live pointer
        if (object) {
            ptr_ = object;
            life_ = static_cast<const Object*>(object)->life_;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // True when the handle was set to an object that has since been destroyed.
    bool IsDestroyed() const { return life_ && !life_->alive; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // Identity as the game sees it: two empty or destroyed handles are equal.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    // The same object seen as another type (dynamic check); empty when it is not one.
    template <class U>
    Ref<U> As() const {
        Ref<U> r;
        if (T* p = Get()) {
            if (U* u = dynamic_cast<U*>(p)) {
                r.ptr_ = u;
                r.life_ = life_;
            }
        }
        return r;
    }
    // The raw pointer even when the object is gone; only for identity maps (never dereferenced).
    const void* Identity() const { return ptr_; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

}  // namespace engine
