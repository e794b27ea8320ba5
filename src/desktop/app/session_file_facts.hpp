#pragma once

// What a task saw of session files, carried in its result so that update never looks at a
// file itself.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace desktop {

// A session file's size and modification time, to tell whether it changed.
struct SessionFileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const SessionFileStamp&) const = default;
};

// The session files a reload looked at, by path. A path maps to none when it could not be
// read (it does not exist); a path that is not listed was not looked at.
struct SessionFileFacts {
    std::unordered_map<std::string, std::optional<SessionFileStamp>> stamps;

    // What was seen of `path`; null when it was not looked at.
    const std::optional<SessionFileStamp>* find(const std::string& path) const {
        auto it = stamps.find(path);
        return it == stamps.end() ? nullptr : &it->second;
    }
    bool operator==(const SessionFileFacts&) const = default;
};

void write_debug(std::string& out, const SessionFileStamp& value);
void write_debug(std::string& out, const SessionFileFacts& value);

}  // namespace desktop
