#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.hpp"

// Synthetic agent session transcripts for benchmarks.
namespace bench_support {

// A JSONL session transcript: a session header line, then entries in the agent's
// session format (user prompts, assistant turns with thinking, text and tool calls with
// nested arguments, usage and cost, tool results with details; model and thinking-level
// changes at the start and now and then, a compaction every 600 KiB or so, a few labels
// and session names). Strings are long and
// carry escapes (\n, \", \\, \t, \uXXXX with surrogate pairs) and Chinese/Japanese
// text. Every line ends in '\n' and is one valid JSON object.
// The result is at least `target_bytes` long (header plus whole entries; it overshoots
// by less than one entry) and depends only on the two arguments.
std::string generate_transcript(std::size_t target_bytes, std::uint64_t seed);

// Writes generate_transcript(target_bytes, seed) to `path`, replacing the file in one
// step; on failure the old file is left as it was.
std::expected<void, error::IoError> write_transcript(const std::filesystem::path& path, std::size_t target_bytes,
                                                        std::uint64_t seed);

// The lines of `text` without their line ends ("\n" or "\r\n"); no empty last line.
// The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

}  // namespace bench_support
