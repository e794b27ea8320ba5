#pragma once

// Folders under a workspace's .kivo that the desktop writes into. A repository can ship
// `.kivo` or one of its folders as a link to somewhere else; writes must not follow it.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace workspace {

// The end of the refusal text.
inline constexpr std::string_view WRITE_THROUGH_LINK = " is a link; nothing is written through it";

// Creates `dir` where missing. From the last ".kivo" component of `dir` down to `dir` itself,
// each component must be a real folder: a link (or junction) refuses the write with
// "{component} is a link; nothing is written through it", anything else that is not a folder
// with "create {component}: not a folder". A path without a ".kivo" component is created as
// it is.
std::expected<void, std::string> make_workspace_dirs(const std::filesystem::path& dir);

}  // namespace workspace
