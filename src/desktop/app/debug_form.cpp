/*
 * Appends readable debug forms of application values to a string, one write overload per type.
 * Text is quoted and escaped, enumerators appear as bare names, and large shared objects are
 * reduced to a few identifying numbers. The overloads only append to out, so they can be chained,
 * as the ChannelFieldValue one does with the bool and text forms.
 */
#include "desktop/app/debug_form.hpp"

#include <array>

#include "desktop/app/session_listing.hpp"
#include "desktop/model/snapshot.hpp"

namespace desktop::debug {

// Escaping line breaks keeps a value on one line, and escaping quotes and backslashes keeps its
// end recognisable.
void write(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<unsigned>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void write(std::string& out, bool value) { out += value ? "true" : "false"; }

void write(std::string& out, Tab tab) { out += stored_text(tab); }

void write(std::string& out, ControlSection section) {
    // Indexed by the enumerator's value, so the names must keep the order of the enum.
    static constexpr std::array<std::string_view, 6> names{"Overview",  "Systems", "Vault",
                                                           "Artifacts", "Memory",  "Automations"};
    // at() throws std::out_of_range for a value beyond the names, so a new enumerator needs its
    // name added here.
    out += names.at(static_cast<std::size_t>(section));
}

void write(std::string& out, GatewayPreset preset) {
    static constexpr std::array<std::string_view, 4> names{"Disabled", "LocalOnly", "Tailscale", "Custom"};
    out += names.at(static_cast<std::size_t>(preset));
}

void write(std::string& out, workspace::MemoryEntryKind kind) {
    static constexpr std::array<std::string_view, 7> names{"UserProfile", "ProjectContext", "SystemRules",
                                                           "ToolUsage",   "ResultHistory",  "BrandStyle",
                                                           "ChannelContext"};
    // The same index rule holds: the seven names cover the values 0 to 6.
    out += names.at(static_cast<std::size_t>(kind));
}

// The wrapper shows which alternative is held, so the flag true gives Bool(true) and the text true
// gives Text("true").
void write(std::string& out, const ChannelFieldValue& value) {
    if (const bool* flag = std::get_if<bool>(&value.variant())) {
        out += "Bool(";
        write(out, *flag);
    } else {
        out += "Text(";
        write(out, std::get<std::string>(value.variant()));
    }
    out += ')';
}

void write(std::string& out, const std::shared_ptr<const DesktopSnapshot>& snapshot) {
    // The whole snapshot would bury a log line; its size and time identify it.
    if (!snapshot) {
        out += "DesktopSnapshot { none }";
        return;
    }
    fmt::format_to(std::back_inserter(out), "DesktopSnapshot {{ sessions: {}, collected_at_ms: {} }}",
                   snapshot->sessions.size(), snapshot->collected_at_ms);
}

void write(std::string& out, const std::shared_ptr<const SessionRowFolds>& folds) {
    // A null pointer gets its own form, which differs from folds with zero rows.
    if (!folds) {
        out += "SessionRowFolds { none }";
        return;
    }
    fmt::format_to(std::back_inserter(out), "SessionRowFolds {{ rows: {} }}", folds->rows.size());
}

}  // namespace desktop::debug
