#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "support/random.hpp"

// Pieces of realistic coding-session text: prose mixing English, accented words and
// Chinese/Japanese, source code, shell output, paths. All results are valid UTF-8 and
// depend only on the generator's state.
namespace bench_support::text {

// Markdown-like paragraphs of about `approx_bytes` (lists, inline code, quotes, CJK).
std::string prose(Random& rng, std::size_t approx_bytes);

// `lines` lines of source code with tab or space indents, string literals holding
// quotes, backslashes and "\n" sequences, and comments (some in Chinese).
std::string code(Random& rng, std::size_t lines);

// `lines` lines of command output: listings, compiler diagnostics, test logs.
std::string shell_output(Random& rng, std::size_t lines);

// A unified diff of a few hunks.
std::string diff(Random& rng, std::string_view path);

std::string file_path(Random& rng);
std::string shell_command(Random& rng);
std::string search_pattern(Random& rng);
std::string hex(Random& rng, std::size_t digits);
std::string base64(Random& rng, std::size_t bytes);

// A JSON string literal (quotes included) that escapes every non-ASCII character as
// \uXXXX, with surrogate pairs above U+FFFF, as ASCII-only JSON writers do.
std::string ascii_json_string(std::string_view utf8);

}  // namespace bench_support::text
