#pragma once
// Plain objects reached through their class, made on first use and kept for the run.

#include <memory>

namespace game {

template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }
    bool HasInstance() const { return instance != nullptr; }

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> instance;
};

}  // namespace game
