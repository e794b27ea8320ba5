/*
 * Keeps key-value members in a vector in insertion order, with unique keys and no reserved ones.
 * set() and from_document_order() both uphold this, the first by scanning the list and the second,
 * for longer input, through a temporary index. Lookup and removal scan too, so their cost grows
 * with the number of members.
 */
#include "session/extra_members.hpp"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace session {

bool ExtraMembers::is_reserved(std::string_view key) {
    static constexpr std::array<std::string_view, 8> kOwn{"role",      "command",   "output",         "exitCode",
                                                          "cancelled", "truncated", "fullOutputPath", "timestamp"};
    return std::find(kOwn.begin(), kOwn.end(), key) != kOwn.end();
}

bool ExtraMembers::set(std::string key, nlohmann::json value) {
    if (is_reserved(key)) return false;
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.first == key; });
    if (it != members_.end()) it->second = std::move(value);
    else members_.emplace_back(std::move(key), std::move(value));
    return true;
}

const nlohmann::json* ExtraMembers::find(std::string_view key) const {
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.first == key; });
    return it == members_.end() ? nullptr : &it->second;
}

bool ExtraMembers::erase(std::string_view key) {
    auto it = std::find_if(members_.begin(), members_.end(), [&](const Member& m) { return m.first == key; });
    if (it == members_.end()) return false;
    // Later members shift down, which keeps their order but invalidates pointers obtained from
    // find().
    members_.erase(it);
    return true;
}

ExtraMembers ExtraMembers::from_document_order(std::vector<Member> members) {
    ExtraMembers out;
    if (members.size() <= 16) {
        for (auto& [key, value] : members) out.set(std::move(key), std::move(value));
        return out;
    }
    // Many members: find repeats through a local index instead of scanning.
    std::unordered_map<std::string, std::size_t> position;
    position.reserve(members.size());
    for (auto& [key, value] : members) {
        if (is_reserved(key)) continue;
        // The index takes a copy of the key, so the original can still be moved into the list. For
        // keys a, b, a it records a at 0 and b at 1; the third pair overwrites slot 0, leaving a
        // with its last value, then b.
        auto [it, inserted] = position.try_emplace(key, out.members_.size());
        if (inserted) out.members_.emplace_back(std::move(key), std::move(value));
        else out.members_[it->second].second = std::move(value);
    }
    return out;
}

}  // namespace session
