#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/error.hpp"
#include "session/session.hpp"

namespace session {

// One non-blank line of a batch: its 1-based physical line number and its text.
struct BatchLine {
    std::uint64_t line = 0;
    std::string_view text;
};

// What one slice of a batch gives: the entries that parsed (with the source texts of
// those that hold members they do not keep, else empty texts) and the lines that did
// not, both in slice order.
struct WorkerResult {
    std::vector<SessionEntry> entries;
    std::vector<std::string> sources;
    std::vector<CorruptedEntry> corrupted;
};

// Bytes of a file's body below which the workers are not worth starting.
inline constexpr std::size_t kMinRangeBytes = std::size_t{1} << 20;

// Parses a slice of lines.
WorkerResult parse_entry_batch(std::span<const BatchLine> lines);
// Parses one line, appending the entry (with its text when the entry does not keep
// every member of it) or the reason it was skipped.
void parse_entry_line(const BatchLine& item, json::Document& scratch, WorkerResult& result);

struct JsonlLoadOptions {
    // Worker threads for large files; by default min(logical processors, 8), or 4
    // when the platform does not say. 1 parses everything on the calling thread.
    std::optional<std::size_t> workers;
    // Smallest byte range a worker takes at a time (smaller in tests, to cut lines
    // everywhere).
    std::size_t range_bytes = kMinRangeBytes;
};

// The number of workers for `processors` logical processors (0 = unknown).
std::size_t jsonl_worker_count(std::size_t processors);

// Loads a JSONL session file: the header on line 1, then one entry per non-blank
// line. Lines that cannot be read or parsed are skipped and listed. Fails on an open
// or read failure of the file itself, a blank first line ("Empty session file") or an
// invalid header ("Invalid header: …").
error::Result<LoadedSession> open_jsonl(const std::filesystem::path& path, const JsonlLoadOptions& options = {});

}  // namespace session
