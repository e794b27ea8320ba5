#pragma once

// Token counts and money cost of one assistant turn, and why the turn stopped. The
// numbers travel unchanged: nothing here sums, rounds or checks them.

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>

#include "json/record.hpp"

namespace session {

struct Cost {
    double input = 0;
    double output = 0;
    double cache_read = 0;
    double cache_write = 0;
    double total = 0;  // as recorded, never computed

    bool operator==(const Cost&) const = default;
    static std::expected<Cost, json::Error> deserialize(json::ValueRef v);
};

struct Usage {
    std::uint64_t input = 0;
    std::uint64_t output = 0;
    std::uint64_t cache_read = 0;
    std::uint64_t cache_write = 0;
    std::uint64_t total_tokens = 0;  // as recorded, never computed
    Cost cost;

    bool operator==(const Usage&) const = default;
    static std::expected<Usage, json::Error> deserialize(json::ValueRef v);
};

enum class StopReason { Stop, Length, ToolUse, Error, Aborted };

// "stop", "length", "toolUse", "error" or "aborted".
std::string_view stop_reason_text(StopReason reason);

// A string naming the reason, or a one-member object whose key names it and whose
// value is null or {}.
std::expected<StopReason, json::Error> deserialize_stop_reason(json::ValueRef v);

// Member writers for an object open on `w` (a comma first unless it is the object's
// first member). Each reports the writer's first sink failure; a buffer never fails.
std::expected<void, json::Error> write_usage_field(json::Writer& w, const Usage& usage);
std::expected<void, json::Error> write_cost_field(json::Writer& w, const Cost& cost);
std::expected<void, json::Error> write_stop_reason_field(json::Writer& w, StopReason reason);

}  // namespace session

template <>
struct json::Record<session::Cost> {
    static constexpr std::string_view name = "Cost";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(
        json::field("input", &session::Cost::input), json::field("output", &session::Cost::output),
        json::field("cacheRead", &session::Cost::cache_read), json::field("cacheWrite", &session::Cost::cache_write),
        json::field("total", &session::Cost::total));
};

template <>
struct json::Record<session::Usage> {
    static constexpr std::string_view name = "Usage";
    static constexpr bool buffered = true;
    static constexpr auto fields = std::make_tuple(
        json::field("input", &session::Usage::input), json::field("output", &session::Usage::output),
        json::field("cacheRead", &session::Usage::cache_read), json::field("cacheWrite", &session::Usage::cache_write),
        json::field("totalTokens", &session::Usage::total_tokens), json::field("cost", &session::Usage::cost));
};

template <>
struct json::EnumNames<session::StopReason> {
    static constexpr std::array<std::string_view, 5> names{"stop", "length", "toolUse", "error", "aborted"};
};

// Unlike the generic enum codec, the one-member object form also takes {} as its value
// and names the expectation "unit".
template <>
struct json::Codec<session::StopReason> {
    static std::expected<session::StopReason, json::Error> read(json::ValueRef v) { return session::deserialize_stop_reason(v); }
    static void write(json::Writer& w, session::StopReason reason) { w.string(session::stop_reason_text(reason)); }
};
