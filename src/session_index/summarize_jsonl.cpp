#include <fmt/format.h>

#include "json/document.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/summarize.hpp"

namespace session_index {

namespace {

// Reads lines as raw bytes through an 8 KiB buffer. Bytes are not checked here: a line
// that is not UTF-8 only fails its own parse, so one bad line cannot drop the session.
class ByteLineReader {
public:
    explicit ByteLineReader(platform::File& file) : file_(file) {}

    // Next line without its "\n" (and then one "\r"); false at the end of the file.
    std::expected<bool, error::IoError> next(std::string& line) {
        line.clear();
        for (;;) {
            if (begin_ < end_) {
                std::string_view rest(buffer_ + begin_, end_ - begin_);
                auto newline = rest.find('\n');
                if (newline != std::string_view::npos) {
                    line.append(rest.substr(0, newline));
                    begin_ += newline + 1;
                    strip_cr(line);
                    return true;
                }
                line.append(rest);
                begin_ = end_;
            }
            if (eof_) {
                if (line.empty()) return false;
                strip_cr(line);
                return true;
            }
            auto got = file_.read(buffer_, sizeof buffer_);
            if (!got) return std::unexpected(got.error());
            begin_ = 0;
            end_ = *got;
            if (*got == 0) eof_ = true;
        }
    }

private:
    static void strip_cr(std::string& line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }

    platform::File& file_;
    char buffer_[8192];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
};

struct EntryTally {
    std::uint64_t messages = 0;
    std::optional<std::string> name;
};

void tally_line(std::string_view line, json::Document& doc, EntryTally& tally) {
    // The whole line is checked, but only the members of the entry object are kept:
    // nothing below them is read.
    auto root = doc.parse_shallow(line);
    if (!root) return;
    auto entry = json::read_record<PartialEntry>(*root);
    if (!entry) return;
    if (entry->type == "message") {
        ++tally.messages;
    } else if (entry->type == "session_info" && entry->name) {
        tally.name = std::move(entry->name);
    }
}

}  // namespace

error::Result<SessionIndexRow> summarize_jsonl(const std::filesystem::path& path) {
    const std::string shown = platform::path_to_utf8(path);
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::session(fmt::format("Read session file {}: {}", shown, file.error().message())));

    ByteLineReader reader(*file);
    std::string line;
    auto first = reader.next(line);
    if (!first) return error::fail(error::Error::session(fmt::format("Read session header {}: {}", shown, first.error().message())));
    if (!*first) return error::fail(error::Error::session(fmt::format("Empty session file {}", shown)));
    auto header = session::SessionHeader::from_json_str(line);
    if (!header) {
        return error::fail(error::Error::session(fmt::format("Parse session header {}: {}", shown, header.error().to_string())));
    }

    json::Document doc;
    EntryTally tally;
    for (std::uint64_t number = 2;; ++number) {
        auto more = reader.next(line);
        if (!more) {
            return error::fail(error::Error::session(fmt::format("Read session entry line {}: {}", number, more.error().message())));
        }
        if (!*more) break;
        tally_line(line, doc, tally);
    }
    file->close();

    auto stats = own_file_stats(path);
    if (!stats) return error::fail(stats.error());
    return SessionIndexRow{shown,          header->id,         header->cwd,
                           header->timestamp, tally.messages, stats->last_modified_ms,
                           stats->size_bytes, std::move(tally.name)};
}

}  // namespace session_index
