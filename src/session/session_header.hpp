#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace session {

// The first record of every stored session.
struct SessionHeader {
    std::string type;
    std::optional<std::uint8_t> version;
    std::string id;
    std::string timestamp;
    std::string cwd;
    std::optional<std::string> provider;
    std::optional<std::string> model_id;
    std::optional<std::string> thinking_level;
    std::optional<std::string> agent_profile;
    std::optional<std::string> branched_from;

    bool operator==(const SessionHeader&) const = default;

    // Reads one whole JSON text (object, or the ten fields by position).
    static std::expected<SessionHeader, json::Error> from_json_str(std::string_view text);
    // The expectation named by type errors: "struct SessionHeader".
    static constexpr std::string_view expecting = "struct SessionHeader";

    // The canonical compact form.
    std::string to_json_string() const;
    void write(json::Writer& w) const;

    // Writes the "version" member into an object being built by hand in `buffer`
    // (a comma first unless it is the object's first member).
    static void serialize_version(std::string& buffer, std::uint8_t version, bool first_member);
};

}  // namespace session

template <>
struct json::Record<session::SessionHeader> {
    static constexpr std::string_view name = "SessionHeader";
    static constexpr auto fields = std::make_tuple(
        json::field("type", &session::SessionHeader::type), json::field("version", &session::SessionHeader::version),
        json::field("id", &session::SessionHeader::id), json::field("timestamp", &session::SessionHeader::timestamp),
        json::field("cwd", &session::SessionHeader::cwd), json::field("provider", &session::SessionHeader::provider),
        json::field("modelId", &session::SessionHeader::model_id),
        json::field("thinkingLevel", &session::SessionHeader::thinking_level),
        json::field("agentProfile", &session::SessionHeader::agent_profile),
        json::field("branchedFrom", &session::SessionHeader::branched_from).alias("parentSession"));
};
