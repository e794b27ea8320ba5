#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace ui::qt {

// Which widget each child of a row or column takes over after a view pass.
struct ChildMatch {
    static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

    std::vector<std::size_t> previous;  // per new child: the index of the previous child it reuses, or NONE
    std::vector<std::size_t> unused;    // previous children nobody reuses, in order
};

// Matches children by key: a keyed new child takes the previous child with the same key (the
// first one when a key repeats); an unkeyed one takes the previous unkeyed child of the same
// rank among the unkeyed children. So a keyed sibling that appears or vanishes moves nobody
// else's widget. An empty key means unkeyed.
ChildMatch match_children(std::span<const std::string_view> previous_keys, std::span<const std::string_view> next_keys);

}  // namespace ui::qt
