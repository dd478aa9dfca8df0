#pragma once
// Handles to scene objects and components that answer "gone" once the
// referenced thing has been destroyed, so a stored reference never dangles.
#include <cstdint>
#include <memory>

namespace engine {

struct LifeToken {
    bool alive = true;
};

// Base of everything a scene owns (objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return instanceId; }
    const std::shared_ptr<LifeToken>& Life() const { return life; }
    bool IsAlive() const { return life->alive; }
    void MarkGone() { life->alive = false; }

private:
    std::shared_ptr<LifeToken> life;
    uint64_t instanceId;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr(p) {
        if (p) token = p->Life();
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}

    T* Get() const { return (token && token->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    void Reset() {
        ptr = nullptr;
        token.reset();
    }

private:
    T* ptr = nullptr;
    // Shares the token (a flag), not the object: asking is a plain read,
    // with no weak-pointer lock on every call.
    std::shared_ptr<LifeToken> token;
};

}  // namespace engine
