#pragma once

// The prompt text the Chat composer sends: a description of each attached file or folder,
// then the message. Reads the attachments: called by the composition task, never by update.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Without paths the message itself ("Message and attachments cannot both be empty" when it
// is empty too). Otherwise "Local attachments supplied from the native desktop
// composer:\n", one entry per path joined with an empty line, an empty line, and the
// message (or a request to inspect the paths when it is empty). The message is already
// trimmed. Errors: "Could not read attachment {}: {}", "Could not read folder {}: {}",
// "Could not read text attachment {}: {}".
std::expected<std::string, std::string> build_attachment_prompt(std::string_view message,
                                                                const std::vector<std::string>& paths);

// "{width}x{height}" of an image file, read from its header; "unknown" when the file
// cannot be opened or its format or size is not recognised. Only regular files are read.
std::string image_dimensions(const std::filesystem::path& path);

// The text of a UTF-8 file with every tab made four spaces, shortened in the middle to
// `max_chars` characters. A large file is read only at its start and its end. Errors are
// the platform's descriptions (invalid UTF-8 included).
std::expected<std::string, std::string> text_excerpt(const std::filesystem::path& path, std::size_t max_chars = 3200);

}  // namespace desktop
