#pragma once

#include <memory>
#include <utility>

namespace ui {

// An owning pointer with value semantics: copying copies the pointee. Lets a tree node hold
// one child of its own (still incomplete) type. Never empty unless moved from.
template <class T>
class Box {
public:
    template <class U>
        requires(!std::is_same_v<std::remove_cvref_t<U>, Box>) && std::is_constructible_v<T, U&&>
    Box(U&& value) : ptr_(std::make_unique<T>(std::forward<U>(value))) {}

    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) {
            ptr_ = std::make_unique<T>(*other.ptr_);
        }
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.ptr_ == *b.ptr_; }

private:
    std::unique_ptr<T> ptr_;
};

}  // namespace ui
