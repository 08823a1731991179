#pragma once
// Base of every scene object and component, and the weak reference `Ref<T>`.
//
// Each object carries a shared life token. A Ref holds the token and a raw pointer; it reads
// as empty as soon as the object is destroyed (the token is marked dead before the memory
// goes), so game code tests a Ref before use and never keeps an owning or raw pointer.
#include <cstdint>
#include <memory>
#include <string>

struct LifeToken {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t InstanceId() const { return id_; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& Life() const { return life_; }

protected:
    // Marks the object dead for every Ref; the memory may live a little longer.
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_;
    std::uint64_t id_;
};

// Type-erased view of a Ref, used by reflection (scene loading, cloning, remapping).
class RefBase {
public:
    virtual ~RefBase() = default;
    virtual Object* GetObject() const = 0;
    // Points the reference at `o`; returns false (and clears it) if `o` is of the wrong type.
    virtual bool SetObject(Object* o) = 0;
};

template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(o.Get());
    }

    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        token_ = p ? static_cast<const Object*>(p)->Life() : nullptr;
    }

    // True for a reference that was set and whose object has since died.
    bool IsDangling() const { return token_ && !token_->alive; }

    Object* GetObject() const override { return Get(); }
    bool SetObject(Object* o) override {
        if (!o) {
            Reset();
            return true;
        }
        T* t = dynamic_cast<T*>(o);
        Reset(t);
        return t != nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};
