/*
 * Finds leftover temporary files of a target by listing its directory and deletes the old ones.
 * Each entry passes the name test first, which needs no file system call, and then the link, kind
 * and age tests.
 */
#include "platform/stale_temps.hpp"
#include "platform/environment.hpp"
#include "platform/file_status.hpp"

#include <algorithm>
#include <system_error>

namespace platform {

bool is_temp_name_for(std::string_view name, std::string_view target_name) {
    constexpr std::string_view kSuffix = ".tmp";
    constexpr std::size_t kDigits = 16;
    // The exact length keeps the later substr and front calls in range: for a target named a.txt
    // it is 1 + 5 + 1 + 16 + 4 = 27.
    if (name.size() != 1 + target_name.size() + 1 + kDigits + kSuffix.size()) return false;
    if (name.front() != '.' || name.substr(1, target_name.size()) != target_name) return false;
    name.remove_prefix(1 + target_name.size());
    if (name.front() != '.' || !name.ends_with(kSuffix)) return false;
    const auto digits = name.substr(1, kDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t remove_stale_temps(const std::filesystem::path& target, std::chrono::seconds min_age) {
    namespace fs = std::filesystem;
    // A bare file name has an empty parent path, which could not be listed.
    const auto directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const auto target_name = platform::path_to_utf8(target.filename());
    const auto now = std::chrono::system_clock::now();
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_temp_name_for(platform::path_to_utf8(it->path().filename()), target_name)) continue;
        std::error_code item_ec;
        if (is_link(it->path())) continue;
        const auto status = file_status(it->path());
        if (!status || !status->regular || now - status->modified < min_age) continue;
        // A failed removal goes into item_ec, so it is not counted and does not stop the loop,
        // which ends on ec.
        if (fs::remove(it->path(), item_ec)) ++removed;
    }
    return removed;
}

}  // namespace platform
