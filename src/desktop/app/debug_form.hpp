#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <boost/pfr.hpp>
#include <fmt/format.h>

#include "desktop/model/channel_binding.hpp"
#include "desktop/model/navigation.hpp"
#include "desktop/model/security_state.hpp"
#include "workspace/memory_entry.hpp"

// The debug form of messages and task results: a message's name, then its payload values in
// parentheses (texts quoted and escaped, `None`/`Some(…)`, `Ok(…)`/`Err(…)`, lists in
// brackets). A message struct names itself through `static constexpr std::string_view name`
// and its payload is its fields in declaration order. A message marked
// `static constexpr bool secret = true` shows `<redacted>` instead of its payload.

namespace desktop {

struct DesktopSnapshot;
struct SessionRowFolds;

namespace debug {

void write(std::string& out, std::string_view text);
inline void write(std::string& out, const std::string& text) { write(out, std::string_view(text)); }
void write(std::string& out, bool value);
void write(std::string& out, Tab tab);
void write(std::string& out, ControlSection section);
void write(std::string& out, GatewayPreset preset);
void write(std::string& out, workspace::MemoryEntryKind kind);
void write(std::string& out, const ChannelFieldValue& value);
void write(std::string& out, const std::shared_ptr<const DesktopSnapshot>& snapshot);
void write(std::string& out, const std::shared_ptr<const SessionRowFolds>& folds);

template <std::integral T>
    requires(!std::same_as<T, bool>)
void write(std::string& out, T value) {
    fmt::format_to(std::back_inserter(out), "{}", value);
}

// Payload records (task results, presets) provide `write_debug(std::string&, const T&)`.
template <class T>
    requires requires(std::string& out, const T& value) { write_debug(out, value); }
void write(std::string& out, const T& value) {
    write_debug(out, value);
}

template <class T>
void write(std::string& out, const std::optional<T>& value) {
    if (!value) {
        out += "None";
        return;
    }
    out += "Some(";
    write(out, *value);
    out += ')';
}

template <class T, class E>
void write(std::string& out, const std::expected<T, E>& value) {
    out += value ? "Ok(" : "Err(";
    if (value) {
        write(out, *value);
    } else {
        write(out, value.error());
    }
    out += ')';
}

template <class T>
void write(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        write(out, values[i]);
    }
    out += ']';
}

// "Name" for a message without payload, "Name(a, b)" otherwise.
template <class M>
std::string message_form(const M& message) {
    std::string out(M::name);
    if constexpr (boost::pfr::tuple_size_v<M> > 0) {
        out += '(';
        if constexpr (requires { M::secret; }) {
            out += "<redacted>";
        } else {
            bool first = true;
            boost::pfr::for_each_field(message, [&](const auto& field) {
                if (!first) out += ", ";
                first = false;
                write(out, field);
            });
        }
        out += ')';
    }
    return out;
}

}  // namespace debug
}  // namespace desktop
