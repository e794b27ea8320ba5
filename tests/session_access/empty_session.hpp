/*
 * Builds a session with a fixed header and neither entries nor a path of its own, as a starting
 * point for save tests that vary just the id and the sessions folder.
 */
#pragma once

#include <filesystem>
#include <string>

#include "session/session.hpp"

namespace session_access_test {

// An empty version-3 session that saves under `sessions_dir`.
inline session::Session empty_session(const std::filesystem::path& sessions_dir,
                                      std::string id = "3f2a9c1e-77b0-4d1e-9a55-0c1d2e3f4a5b") {
    session::Session s;
    s.header.type = "session";
    s.header.version = 3;
    s.header.id = std::move(id);
    s.header.timestamp = "2025-12-14T19:56:32.123Z";
    s.header.cwd = "/home/dev/proj";
    s.sessions_dir = sessions_dir;
    return s;
}

}  // namespace session_access_test
