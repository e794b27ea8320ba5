#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "session/session.hpp"
#include "session_store_v2/session_store_v2.hpp"

namespace session_store_v2 {

// Default of KIVO_SESSION_V2_LAZY_THRESHOLD: stores with more entries load their
// active path only.
inline constexpr std::uint64_t kDefaultLazyThreshold = 10000;

// The threshold text as the environment gives it (nullopt: unset or not Unicode):
// trimmed, unsigned decimal with an optional "+"; anything else is the default.
std::uint64_t parse_lazy_threshold(std::optional<std::string_view> text);

// The mode a store of `entry_count` entries opens in: the parsed mode text when it is
// one, else ActivePath above a non-zero threshold, else Full; ActivePath on a non-empty
// store without a head becomes Full. Pure.
session::V2OpenMode choose_open_mode(std::optional<std::string_view> mode_text, std::uint64_t threshold,
                            std::uint64_t entry_count, bool has_head);

// The same, reading KIVO_SESSION_V2_OPEN_MODE and KIVO_SESSION_V2_LAZY_THRESHOLD now.
session::V2OpenMode open_mode_from_environment(std::uint64_t entry_count, bool has_head);

// Loads the session of the JSONL file `session_file` from the store v2 beside it: the
// header from the file's first line, the entries from the store in the mode the
// environment and the store's size choose. `path` and `v2_store_dir` are filled in.
// Blocking. Fails with the store's error; a caller such as the preview then reads the
// JSONL file instead. With `options.repair` off no segment file is changed.
error::Result<session::LoadedSession> open_session_v2(const std::filesystem::path& session_file, V2OpenOptions options = {});

}  // namespace session_store_v2
