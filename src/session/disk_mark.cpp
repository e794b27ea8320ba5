#include "session/disk_mark.hpp"

namespace session {

std::optional<DiskMark> mark_after_append(std::optional<DiskMark> mark, const AppendedAt& at) {
    if (!mark || mark->file != at.file || at.offset < mark->length) return std::nullopt;
    if (at.offset > mark->length) mark->foreign.push_back(ByteRange{mark->length, at.offset});
    mark->length = at.end;
    return mark;
}

}  // namespace session
