#pragma once

// The members of a shell-command record beyond its own keys, kept in the order of the
// document they came from so that a rewrite is deterministic.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace session {

class ExtraMembers {
public:
    using Member = std::pair<std::string, nlohmann::json>;

    // Whether `key` is one the shell-command record defines itself ("role", "command",
    // "output", "exitCode", "cancelled", "truncated", "fullOutputPath", "timestamp").
    static bool is_reserved(std::string_view key);

    // Stores `value` under `key`: a new key goes last, a known key keeps its place and
    // takes the new value. A reserved key is refused (returns false, nothing changes),
    // so a written record never carries one of its own keys twice.
    bool set(std::string key, nlohmann::json value);

    // Builds the members from (key, value) pairs in document order under the rules of
    // set(): reserved keys dropped, a repeated key keeps its first place and last value.
    static ExtraMembers from_document_order(std::vector<Member> members);

    // The value under `key`, or null when absent; valid until the next change.
    const nlohmann::json* find(std::string_view key) const;
    bool erase(std::string_view key);

    bool empty() const { return members_.empty(); }
    std::size_t size() const { return members_.size(); }
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

    // Equal when the same members stand in the same order.
    bool operator==(const ExtraMembers&) const = default;

private:
    std::vector<Member> members_;
};

}  // namespace session
