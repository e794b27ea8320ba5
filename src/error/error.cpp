/*
 * Turns an error into display text: the kind picks the prefix and also decides which alternative
 * of the payload variant is read. The header's factories pair each kind with its payload type, and
 * display() relies on that pairing, because std::get throws on a mismatch.
 */
#include "error/error.hpp"

#include <fmt/format.h>

namespace error {

namespace {
// text() returns a reference, so its empty result needs an object that outlives the call.
const std::string kEmpty;
}

const std::string& Error::text() const {
    if (const auto* s = std::get_if<std::string>(&payload_)) return *s;
    return kEmpty;
}

std::string Error::display() const {
    // The form arrives as a parameter, hence fmt::runtime; tool("grep", "no match") gives "Tool
    // error: grep: no match".
    auto two = [&](std::string_view form) {
        const auto& t = std::get<TwoTexts>(payload_);
        return fmt::format(fmt::runtime(form), t.name, t.message);
    };
    switch (kind_) {
        case Kind::Config: return "Configuration error: " + text();
        case Kind::Session: return "Session error: " + text();
        case Kind::SessionNotFound: return "Session not found: " + text();
        case Kind::Provider: return two("Provider error: {}: {}");
        case Kind::Auth: return "Authentication error: " + text();
        case Kind::Tool: return two("Tool error: {}: {}");
        case Kind::Validation: return "Validation error: " + text();
        case Kind::Extension: return "Extension error: " + text();
        case Kind::Io: return "IO error: " + std::get<IoError>(payload_).message();
        case Kind::Json: return "JSON error: " + std::get<JsonError>(payload_).to_string();
        case Kind::Sqlite: return "SQLite error: " + std::get<SqlError>(payload_).display();
        case Kind::Aborted: return "Operation aborted";
        case Kind::Api: return "API error: " + text();
    }
    return text();
}

}  // namespace error
