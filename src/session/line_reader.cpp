#include "session/line_reader.hpp"

#include <cstring>

#include "json/utf8.hpp"

namespace session {

std::expected<LineReader::Status, platform::IoError> LineReader::next(std::string& line) {
    line.clear();
    if (stuck_) return Status::End;
    for (;;) {
        if (begin_ < end_) {
            const char* start = buffer_ + begin_;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            const std::size_t take = nl ? static_cast<std::size_t>(nl - start) + 1 : end_ - begin_;
            line.append(start, take);
            begin_ += take;
            if (nl) break;
        }
        if (eof_) {
            if (line.empty()) return Status::End;
            break;
        }
        auto n = file_.read(buffer_, kBufferSize);
        if (!n) {
            // A device that fails at the same place forever must not keep the caller reading.
            if (++failures_in_place_ >= 2) stuck_ = true;
            return std::unexpected(n.error());
        }
        failures_in_place_ = 0;
        begin_ = 0;
        end_ = *n;
        if (*n == 0) eof_ = true;
    }
    if (!json::is_valid_utf8(line)) return std::unexpected(platform::IoError::described("stream did not contain valid UTF-8"));
    return Status::Line;
}

}  // namespace session
