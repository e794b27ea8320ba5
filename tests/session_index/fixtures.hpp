#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/session_header.hpp"

// Small session fixtures for the index tests.
namespace index_fixtures {

session::SessionHeader header(const std::string& id, const std::string& cwd = "/work/demo",
                     const std::string& timestamp = "2026-12-14T19:56:32.123Z");

std::string header_line(const std::string& id, const std::string& cwd = "/work/demo");
std::string user_message_line(const std::string& id, const std::string& text = "hello");
std::string model_change_line(const std::string& id);
// A session_info entry; nullopt writes "name":null.
std::string session_info_line(const std::string& id, const std::optional<std::string>& name);

// A SQLite session file written with plain SQL: the three tables, one header row (unless
// `header_json` is empty), the entries with seq 1..n and the given meta rows.
void write_sqlite_session(const std::filesystem::path& path, const std::string& header_json,
                          const std::vector<std::string>& entries,
                          const std::vector<std::pair<std::string, std::string>>& meta);

// Sets a file's last-write time to `ms` after the Unix epoch.
void set_mtime_ms(const std::filesystem::path& path, std::int64_t ms);

}  // namespace index_fixtures
