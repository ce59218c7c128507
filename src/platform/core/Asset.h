#pragma once
// A checked, shared handle to a loaded asset (material, clip, mesh, font...). Using an empty one throws.
#include <memory>
#include <string>

#include "platform/core/Ref.h"

namespace eng {

template <class T>
class Asset {
public:
    Asset() = default;
    Asset(std::shared_ptr<T> p, std::string path = {}) : p_(std::move(p)), path_(std::move(path)) {}

    explicit operator bool() const { return static_cast<bool>(p_); }
    T& get() const {
        if (!p_) throw NullReference("asset reference is empty");
        return *p_;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }
    T* tryGet() const { return p_.get(); }
    const std::shared_ptr<T>& shared() const { return p_; }
    /// Content path it was loaded from (empty for assets made in code).
    const std::string& path() const { return path_; }
    friend bool operator==(const Asset& a, const Asset& b) { return a.p_ == b.p_; }

private:
    std::shared_ptr<T> p_;
    std::string path_;
};

}  // namespace eng
