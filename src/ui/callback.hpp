#pragma once

#include <concepts>
#include <string>
#include <utility>

namespace ui {

// A callback that turns a widget value (the new text of an input, the new state of a checkbox)
// into a message. It is plain data: a function pointer and, for the keyed form, one captured
// text such as a field id. Two callbacks are equal when both parts are equal, so tests can
// compare them and call them.
template <class M, class V>
class Callback {
public:
    using Plain = M (*)(V);
    using Keyed = M (*)(const std::string& key, V);

    // Any function or capture-free lambda taking the value.
    template <class F>
        requires std::convertible_to<F, Plain>
    Callback(F function) : plain_(static_cast<Plain>(function)) {}

    // A function taking a captured key before the value.
    template <class F>
        requires std::convertible_to<F, Keyed>
    Callback(F function, std::string key) : keyed_(static_cast<Keyed>(function)), key_(std::move(key)) {}

    M operator()(V value) const {
        return plain_ != nullptr ? plain_(std::move(value)) : keyed_(key_, std::move(value));
    }

    const std::string& key() const { return key_; }

    friend bool operator==(const Callback&, const Callback&) = default;

private:
    Plain plain_ = nullptr;
    Keyed keyed_ = nullptr;
    std::string key_;
};

}  // namespace ui
