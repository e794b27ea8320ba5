#include "session/line_reader.hpp"

#include <cstring>

#include "json/utf8.hpp"

namespace session {

platform::IoError invalid_utf8_error() { return platform::IoError::described("stream did not contain valid UTF-8"); }

std::expected<LineReader::Status, LineReader::Failure> LineReader::next(std::string& line) {
    line.clear();
    // A line split across reads is gathered in `pending_` (which keeps its capacity),
    // so `line` is filled with one copy into one allocation of its final size.
    pending_.clear();
    for (;;) {
        if (begin_ < end_) {
            const char* start = buffer_ + begin_;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
            const std::size_t take = nl ? static_cast<std::size_t>(nl - start) + 1 : end_ - begin_;
            begin_ += take;
            if (nl && pending_.empty()) {
                line.assign(start, take);
                break;
            }
            pending_.append(start, take);
            if (nl) {
                line.assign(pending_);
                break;
            }
        }
        if (eof_) {
            if (pending_.empty()) return Status::End;
            line.assign(pending_);
            break;
        }
        auto n = file_.read(buffer_, kBufferSize);
        if (!n) {
            // As before: the part of the line read so far is left in `line`.
            line.assign(pending_);
            return std::unexpected(Failure{n.error(), false});
        }
        begin_ = 0;
        end_ = *n;
        if (*n == 0) eof_ = true;
    }
    if (check_utf8_ && !json::is_valid_utf8(line))
        return std::unexpected(Failure{invalid_utf8_error(), true});
    return Status::Line;
}

}  // namespace session
