#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "json/record.hpp"

namespace config {

// One provider's credential as auth.json holds it: five kinds, tagged by "type".
// A plain value; it never prints or logs its secrets.
struct AuthCredential {
    struct ApiKey {
        std::string key;
        bool operator==(const ApiKey&) const = default;
    };
    struct OAuth {
        std::string access_token;
        std::string refresh_token;
        std::int64_t expires = 0;  // milliseconds since the Unix epoch (UTC)
        std::optional<std::string> token_url;
        std::optional<std::string> client_id;
        bool operator==(const OAuth&) const = default;
    };
    struct AwsCredentials {
        std::string access_key_id;
        std::string secret_access_key;
        std::optional<std::string> session_token;
        std::optional<std::string> region;
        bool operator==(const AwsCredentials&) const = default;
    };
    struct BearerToken {
        std::string token;
        bool operator==(const BearerToken&) const = default;
    };
    struct ServiceKey {
        std::optional<std::string> client_id;
        std::optional<std::string> client_secret;
        std::optional<std::string> token_url;
        std::optional<std::string> service_url;
        bool operator==(const ServiceKey&) const = default;
    };
    using Kind = std::variant<ApiKey, OAuth, AwsCredentials, BearerToken, ServiceKey>;

    Kind value;

    bool operator==(const AuthCredential&) const = default;

    // The secret a request to the provider may carry now, or none: the API key, an
    // OAuth access token strictly before its expiry, the AWS access key id, the bearer
    // token; never anything of a service key. The text is returned unchanged (an empty
    // key gives an empty text). Reads the wall clock.
    std::optional<std::string> usable_api_key() const;
    // The same rule at `now_ms` (milliseconds since the Unix epoch).
    std::optional<std::string> usable_api_key(std::int64_t now_ms) const;

    // Reads one JSON value: an object whose "type" (anywhere) is one of the five exact
    // tags. Unknown members are ignored and not kept.
    static std::expected<AuthCredential, json::Error> read(json::ValueRef value);
    // Writes the object: "type" first, then the kind's fields; unset options left out.
    void write(json::Writer& w) const;
};

// The wall clock in whole milliseconds since the Unix epoch (rounded down).
std::int64_t unix_time_ms_now();

}  // namespace config

template <>
struct json::Record<config::AuthCredential::ApiKey> {
    static constexpr std::string_view name = "ApiKey";
    static constexpr auto fields = std::make_tuple(json::field("key", &config::AuthCredential::ApiKey::key));
};

template <>
struct json::Record<config::AuthCredential::OAuth> {
    using T = config::AuthCredential::OAuth;
    static constexpr std::string_view name = "OAuth";
    static constexpr auto fields = std::make_tuple(
        json::field("access_token", &T::access_token), json::field("refresh_token", &T::refresh_token),
        json::field("expires", &T::expires), json::field("token_url", &T::token_url),
        json::field("client_id", &T::client_id));
};

template <>
struct json::Record<config::AuthCredential::AwsCredentials> {
    using T = config::AuthCredential::AwsCredentials;
    static constexpr std::string_view name = "AwsCredentials";
    static constexpr auto fields = std::make_tuple(
        json::field("access_key_id", &T::access_key_id), json::field("secret_access_key", &T::secret_access_key),
        json::field("session_token", &T::session_token), json::field("region", &T::region));
};

template <>
struct json::Record<config::AuthCredential::BearerToken> {
    static constexpr std::string_view name = "BearerToken";
    static constexpr auto fields = std::make_tuple(json::field("token", &config::AuthCredential::BearerToken::token));
};

template <>
struct json::Record<config::AuthCredential::ServiceKey> {
    using T = config::AuthCredential::ServiceKey;
    static constexpr std::string_view name = "ServiceKey";
    static constexpr auto fields =
        std::make_tuple(json::field("client_id", &T::client_id), json::field("client_secret", &T::client_secret),
                        json::field("token_url", &T::token_url), json::field("service_url", &T::service_url));
};

template <>
struct json::TaggedUnion<config::AuthCredential::Kind> {
    static constexpr std::string_view name = "AuthCredential";
    static constexpr std::string_view tag = "type";
    static constexpr std::array<std::string_view, 5> variants{"api_key", "o_auth", "aws_credentials",
                                                              "bearer_token", "service_key"};
    static constexpr bool index_allowed = false;
};
