#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/auth_credential.hpp"
#include "json/error.hpp"

namespace config {

// Credentials by provider id (exact, case-sensitive), one per id, in a fixed order:
// the order of the file they were read from, then the order of insertion.
class CredentialMap {
public:
    using Entry = std::pair<std::string, AuthCredential>;

    const AuthCredential* find(std::string_view id) const;
    // Replaces the credential under exactly `id`, keeping its place, or appends it.
    void insert_or_assign(std::string id, AuthCredential credential);
    // Removes the credential under exactly `id`; whether there was one.
    bool erase(std::string_view id);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const CredentialMap&) const = default;

private:
    std::vector<Entry> entries_;
};

// The whole content of auth.json: one top-level member per provider id.
struct AuthFile {
    CredentialMap credentials;

    // All or nothing: the text must be one JSON object (white space around it only)
    // whose every member is a valid credential; a repeated id keeps its last value.
    static std::expected<AuthFile, json::Error> parse(std::string_view text);

    // Pretty-printed with two-space indentation, no trailing line break; "{}" when empty.
    std::string to_json_string() const;
};

}  // namespace config
