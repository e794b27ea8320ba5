/*
 * Formats JSON by plain substitution: user_text, assistant and tool_result give a message object,
 * message_line wraps one in an entry, and header_line gives the line that opens a session file.
 * Nothing is escaped, so callers pass text that is already valid inside JSON, or break it on
 * purpose. The results carry no newline; lines or the caller adds it.
 */
#pragma once

// Small builders of session file lines for the snapshot tests.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "session_index/session_index.hpp"

namespace snapshot_test {

// extra is pasted in before the closing brace, so it must be empty or begin with a comma.
inline std::string header_line(std::string_view id = "s1", std::string_view extra = "") {
    return fmt::format(R"({{"type":"session","version":3,"id":"{}","timestamp":"2026-01-01T00:00:00Z","cwd":"/w"{}}})",
                       id, extra);
}

// A message entry line; `message` is the message object's JSON text.
inline std::string message_line(std::string_view id, std::string_view parent, std::string_view message,
                                 std::string_view timestamp = "2026-01-01T00:00:00Z") {
    // An empty parent becomes a JSON null, which marks a root entry, and not an empty string.
    const std::string parent_json = parent.empty() ? "null" : fmt::format("\"{}\"", parent);
    return fmt::format(R"({{"type":"message","id":"{}","parentId":{},"timestamp":"{}","message":{}}})", id, parent_json,
                       timestamp, message);
}

inline std::string user_text(std::string_view text) {
    return fmt::format(R"({{"role":"user","content":"{}","timestamp":1}})", text);
}

// An assistant message with the given content array and token counts.
inline std::string assistant(std::string_view content, unsigned input = 0, unsigned output = 0, double cost = 0,
                             std::string_view extra = "") {
    // Cache reads and writes are fixed at 1 and 2, so two messages tally to 2 and 4. content goes
    // in unquoted and must be JSON itself.
    return fmt::format(
        R"({{"role":"assistant","content":{},"api":"a","provider":"p","model":"m","usage":{{"input":{},"output":{},"cacheRead":1,"cacheWrite":2,"totalTokens":0,"cost":{{"input":0,"output":0,"cacheRead":0,"cacheWrite":0,"total":{}}}}},"stopReason":"stop","timestamp":1{}}})",
        content, input, output, cost, extra);
}

inline std::string tool_result(std::string_view tool, bool error = false, std::string_view content = "[]",
                               std::string_view extra = "") {
    return fmt::format(
        R"({{"role":"toolResult","toolCallId":"c","toolName":"{}","content":{},"isError":{},"timestamp":1{}}})", tool,
        content, error ? "true" : "false", extra);
}

// An index row; the fields not given are empty.
inline session_index::SessionIndexRow index_row(std::string path, std::string cwd = "", std::uint64_t messages = 0,
                                 std::int64_t modified_ms = 0, std::uint64_t size = 0) {
    session_index::SessionIndexRow r;
    r.path = std::move(path);
    r.cwd = std::move(cwd);
    r.message_count = messages;
    r.last_modified_ms = modified_ms;
    r.size_bytes = size;
    return r;
}

// Ends each line with a newline, the last included; an empty vector gives an empty string.
inline std::string lines(const std::vector<std::string>& all) {
    std::string out;
    for (const auto& l : all) out += l + "\n";
    return out;
}

}  // namespace snapshot_test
