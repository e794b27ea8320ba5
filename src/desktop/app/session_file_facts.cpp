/*
 * Appends session file stamps and facts to a string as debug text. Facts are listed by path, each
 * with its stamp or none.
 */
#include "desktop/app/session_file_facts.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "desktop/app/debug_form.hpp"

namespace desktop {

void write_debug(std::string& out, const SessionFileStamp& value) {
    fmt::format_to(std::back_inserter(out), "SessionFileStamp {{ size: {}, modified_ns: {} }}", value.size,
                   value.modified_ns);
}

void write_debug(std::string& out, const SessionFileFacts& value) {
    // Sorted, so the form does not depend on the map's order.
    std::vector<const std::string*> paths;
    // Pointers to the map's keys are sorted instead of copies; they stay valid because the map is
    // not changed here.
    for (const auto& entry : value.stamps) paths.push_back(&entry.first);
    std::ranges::sort(paths, [](const std::string* a, const std::string* b) { return *a < *b; });
    out += "SessionFileFacts {";
    for (const std::string* path : paths) {
        const auto& stamp = value.stamps.at(*path);
        out += ' ';
        debug::write(out, *path);
        out += ": ";
        // A size of 10 and a modified_ns of 5 give `10/5`.
        if (stamp) {
            fmt::format_to(std::back_inserter(out), "{}/{}", stamp->size, stamp->modified_ns);
        } else {
            out += "none";
        }
    }
    out += " }";
}

}  // namespace desktop
