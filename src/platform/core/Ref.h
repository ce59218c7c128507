#pragma once
// Checked references to scene objects, transforms and components. A Ref never dangles: using one
// whose target is empty, destroyed (marked for removal) or already removed throws NullReference,
// which the engine's dispatcher turns into one log line while the game carries on.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class GameObject;
class Transform;
class Component;

/// Thrown when an empty or destroyed reference is used, or a checked lookup finds nothing.
class NullReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool refIsDead(const GameObject& o);
bool refIsDead(const Transform& t);
bool refIsDead(const Component& c);
std::weak_ptr<GameObject> refWeak(GameObject* o);
std::weak_ptr<Transform> refWeak(Transform* t);
std::weak_ptr<Component> refWeak(Component* c);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : raw_(p) {
        if (p) {
            if constexpr (std::is_base_of_v<Component, T>)
                weak_ = std::static_pointer_cast<T>(refWeak(static_cast<Component*>(p)).lock());
            else weak_ = refWeak(p);
        }
    }
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.tryGet()) {}

    /// True while the target exists and is not destroyed.
    bool alive() const { return raw_ && !weak_.expired() && !refIsDead(*raw_); }
    explicit operator bool() const { return alive(); }
    /// The target; throws NullReference when it is empty or destroyed.
    T& get() const {
        if (!raw_) throw NullReference("reference is empty");
        if (!alive()) throw NullReference("reference to a destroyed object");
        return *raw_;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    /// The target or nullptr, never throws.
    T* tryGet() const { return alive() ? raw_ : nullptr; }
    /// The pointer as stored, alive or not (for identity and remapping only).
    T* raw() const { return raw_; }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.tryGet() == b.tryGet(); }
    friend bool operator==(const Ref& a, const T* b) { return a.tryGet() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.alive(); }

private:
    std::weak_ptr<T> weak_;
    T* raw_ = nullptr;
};

/// Checked element access for lists of designer data (throws std::out_of_range).
template <class T>
decltype(auto) at(std::vector<T>& v, long long i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size())
        throw std::out_of_range("index " + std::to_string(i) + " outside a list of " + std::to_string(v.size()));
    return v[static_cast<size_t>(i)];
}
template <class T>
decltype(auto) at(const std::vector<T>& v, long long i) {
    if (i < 0 || static_cast<size_t>(i) >= v.size())
        throw std::out_of_range("index " + std::to_string(i) + " outside a list of " + std::to_string(v.size()));
    return v[static_cast<size_t>(i)];
}

}  // namespace eng
