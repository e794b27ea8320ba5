/*
 * Picks the text a request may carry from a stored provider credential, and moves credentials
 * between JSON and a variant of five kinds. A visitor with one overload per kind makes the choice,
 * which depends on the time for OAuth alone. Passing the time in lets a caller fix the moment
 * instead of reading the clock.
 */
#include "config/auth_credential.hpp"

#include <chrono>

namespace config {

namespace {

// std::visit needs a match for each kind, so a kind added to the variant without an overload here
// does not compile.
struct UsableKey {
    std::int64_t now_ms;
    std::optional<std::string> operator()(const AuthCredential::ApiKey& c) const { return c.key; }
    std::optional<std::string> operator()(const AuthCredential::OAuth& c) const {
        // With expires = 1000 the token is given at 999 and withheld at 1000.
        if (now_ms < c.expires) return c.access_token;
        return std::nullopt;
    }
    std::optional<std::string> operator()(const AuthCredential::AwsCredentials& c) const { return c.access_key_id; }
    std::optional<std::string> operator()(const AuthCredential::BearerToken& c) const { return c.token; }
    std::optional<std::string> operator()(const AuthCredential::ServiceKey&) const { return std::nullopt; }
};

}  // namespace

std::int64_t unix_time_ms_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::milliseconds>(since_epoch).count();
}

std::optional<std::string> AuthCredential::usable_api_key() const { return usable_api_key(unix_time_ms_now()); }

std::optional<std::string> AuthCredential::usable_api_key(std::int64_t now_ms) const {
    return std::visit(UsableKey{now_ms}, value);
}

std::expected<AuthCredential, json::Error> AuthCredential::read(json::ValueRef value) {
    // The tagged-union reader also takes the array form; a credential is an object only.
    if (!value.is_object()) return json::invalid_type(value, "internally tagged enum AuthCredential");
    auto kind = json::read_tagged<Kind>(value);
    if (!kind) return std::unexpected(kind.error());
    return AuthCredential{std::move(*kind)};
}

void AuthCredential::write(json::Writer& w) const { json::write_tagged(w, value); }

}  // namespace config
