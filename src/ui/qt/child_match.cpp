/*
 * Pairs a new list of children with the previous one so that existing entries can be reused: by
 * key where there is one, by order among those without. The result holds only indexes, so the key
 * strings need to live just for the call.
 */
#include "ui/qt/child_match.hpp"

#include <unordered_map>

namespace ui::qt {

// Previous keys "a", "", "b" and next keys "b", "", "a", "" give 2, 1, 0 and NONE, with nothing
// unused.
ChildMatch match_children(std::span<const std::string_view> previous_keys, std::span<const std::string_view> next_keys) {
    std::unordered_map<std::string_view, std::size_t> by_key;
    std::vector<std::size_t> unkeyed;
    for (std::size_t i = 0; i < previous_keys.size(); ++i) {
        if (previous_keys[i].empty()) {
            unkeyed.push_back(i);
        } else {
            // The first of several equal keys is kept; the later ones end up in unused.
            by_key.try_emplace(previous_keys[i], i);
        }
    }
    ChildMatch match;
    match.previous.assign(next_keys.size(), ChildMatch::NONE);
    std::vector<bool> taken(previous_keys.size(), false);
    std::size_t rank = 0;
    for (std::size_t i = 0; i < next_keys.size(); ++i) {
        std::size_t from = ChildMatch::NONE;
        if (next_keys[i].empty()) {
            from = rank < unkeyed.size() ? unkeyed[rank] : ChildMatch::NONE;
            ++rank;
        } else if (auto found = by_key.find(next_keys[i]); found != by_key.end()) {
            from = found->second;
            by_key.erase(found);  // a repeated key gets a new widget
        }
        if (from != ChildMatch::NONE) {
            match.previous[i] = from;
            taken[from] = true;
        }
    }
    for (std::size_t i = 0; i < previous_keys.size(); ++i) {
        if (!taken[i]) {
            match.unused.push_back(i);
        }
    }
    return match;
}

}  // namespace ui::qt
