#pragma once
// Handles to scene objects and components that answer "gone" once the
// referenced thing has been destroyed, so a stored reference never dangles.
#include <cstdint>
#include <memory>
#include <utility>

namespace engine {

// Whether a scene thing still exists. It outlives the thing while handles
// hold it. The count is a plain one: scene things and their handles live on
// the main thread, and handles are copied so often (every trigger report
// holds two) that atomic counting showed in profiles.
struct LifeToken {
    bool alive = true;
    uint32_t holders = 0;
};

// Holds a token, counting itself on it.
class LifeHold {
public:
    LifeHold() = default;
    explicit LifeHold(LifeToken* t) : token(t) {
        if (token) ++token->holders;
    }
    LifeHold(const LifeHold& o) : LifeHold(o.token) {}
    LifeHold(LifeHold&& o) noexcept : token(o.token) { o.token = nullptr; }
    LifeHold& operator=(LifeHold o) noexcept {
        std::swap(token, o.token);
        return *this;
    }
    ~LifeHold() {
        if (token && --token->holders == 0) delete token;
    }
    LifeToken* operator->() const { return token; }
    explicit operator bool() const { return token != nullptr; }

private:
    LifeToken* token = nullptr;
};

// Base of everything a scene owns (objects and components).
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return instanceId; }
    const LifeHold& Life() const { return life; }
    bool IsAlive() const { return life->alive; }
    void MarkGone() { life->alive = false; }

private:
    LifeHold life;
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
        token = LifeHold();
    }

private:
    T* ptr = nullptr;
    // Shares the token (a flag), not the object: asking is a plain read,
    // with no weak-pointer lock on every call.
    LifeHold token;
};

}  // namespace engine
