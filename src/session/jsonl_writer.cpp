#include "session/jsonl_writer.hpp"
#include "platform/environment.hpp"

#include <fmt/format.h>

#include "platform/atomic_file.hpp"
#include "platform/content_digest.hpp"
#include "platform/file.hpp"
#include "platform/stale_temps.hpp"

namespace session {

namespace {

constexpr std::size_t kWriteBuffer = 1024 * 1024;
// A temporary file this old belongs to no live rewrite.
constexpr std::chrono::seconds kStaleTempAge{60};

std::string_view trim_json_space(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Copies a valid JSON text without the white space between its tokens. A raw line
// break cannot stand inside a JSON string, so every one of them goes.
void append_without_token_space(std::string& out, std::string_view json_text) {
    bool in_string = false;
    bool escaped = false;
    for (const char c : json_text) {
        if (in_string) {
            out += c;
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out += c;
            in_string = c == '"';
        }
    }
}

}  // namespace

std::expected<void, json::Error> append_entry_line(std::string& out, const SessionEntry& entry,
                                                   std::string_view source) {
    source = trim_json_space(source);
    if (source.empty()) return entry.serialize(out);
    if (source.find_first_of("\n\r") == std::string_view::npos) {
        out.append(source);
        return {};
    }
    append_without_token_space(out, source);
    return {};
}

namespace {

error::Error changed_on_disk(const std::filesystem::path& path) {
    return error::Error::session(fmt::format(
        "Session file {} was replaced, changed or cut short by another writer since it was read; not overwriting it",
        platform::path_to_utf8(path)));
}

// Copies the bytes of `from` that `disk` does not hold (its foreign ranges and
// everything past its length) to the end of `to`, each range ending with a line feed.
error::Result<std::uint64_t> copy_foreign_bytes(platform::File& from, const DiskMark& disk, std::uint64_t size,
                                                platform::AtomicFile& to) {
    std::vector<ByteRange> ranges = disk.foreign;
    if (size > disk.length) ranges.push_back(ByteRange{disk.length, size});
    std::uint64_t copied = 0;
    std::string chunk;
    for (const auto& range : ranges) {
        if (range.end > size || range.begin >= range.end) continue;
        if (auto r = from.seek(range.begin); !r) return error::fail(error::Error::io(r.error()));
        chunk.resize(static_cast<std::size_t>(range.end - range.begin));
        std::size_t got = 0;
        while (got < chunk.size()) {
            auto n = from.read(chunk.data() + got, chunk.size() - got);
            if (!n) return error::fail(error::Error::io(n.error()));
            if (*n == 0) break;
            got += *n;
        }
        chunk.resize(got);
        if (!chunk.empty() && chunk.back() != '\n') chunk += '\n';
        if (auto r = to.write(chunk); !r) return error::fail(error::Error::io(r.error()));
        copied += chunk.size();
    }
    return copied;
}

// The session file locked for its replacement; none when there is no file yet.
error::Result<std::optional<platform::File>> lock_for_rewrite(const JsonlRewrite& job) {
    auto file = lock_session_file(job.path, job.lock);
    if (file) return std::optional<platform::File>(std::move(*file));
    if (file.error().io_error() && file.error().io_error()->is_not_found()) return std::optional<platform::File>();
    return error::fail(file.error());
}

// Under the lock: after the rewritten entries go the bytes other writers appended
// since the file was read, but only when the file still holds what was read there; a
// file replaced since (even by one with the same file number) is left alone. Gives how
// many bytes were copied.
error::Result<std::uint64_t> keep_foreign_bytes(const JsonlRewrite& job, platform::File& locked,
                                                platform::AtomicFile& out) {
    if (!job.disk) return 0;
    auto id = locked.id();
    if (!id) return error::fail(error::Error::io(id.error()));
    auto size = locked.size();
    if (!size) return error::fail(error::Error::io(size.error()));
    if (job.disk->replaced || *id != job.disk->file || *size < job.disk->length)
        return error::fail(changed_on_disk(job.path));
    auto same = holds_marked_bytes(locked, *job.disk);
    if (!same) return error::fail(error::Error::io(same.error()));
    if (!*same) return error::fail(changed_on_disk(job.path));
    return copy_foreign_bytes(locked, *job.disk, *size, out);
}

}  // namespace

error::Result<DiskMark> write_jsonl_file(const JsonlRewrite& job, const IndexUpdater& update_index) {
    // Copies a killed rewrite left beside the file, once no live writer can own them.
    platform::remove_stale_temps(job.path, kStaleTempAge);
    // The new file takes the old one's permissions: a rewrite must not open an
    // owner-only session to other users.
    auto file = platform::AtomicFile::create(job.path, {.mode_bits = 0600, .keep_target_permissions = true});
    if (!file) return error::fail(error::Error::io(file.error()));

    std::string buffer;
    buffer.reserve(kWriteBuffer + 4096);
    std::uint64_t written = 0;
    platform::ContentHashStream own_digest;
    auto flush = [&]() -> std::expected<void, error::IoError> {
        own_digest.update(buffer);
        auto r = file->write(buffer);
        written += buffer.size();
        buffer.clear();
        return r;
    };
    {
        json::Writer header_writer(buffer);
        job.header.write(header_writer);
    }
    buffer += '\n';
    for (std::size_t i = 0; i < job.entries.size(); ++i) {
        const auto source = i < job.sources.size() ? std::string_view(job.sources[i]) : std::string_view{};
        if (auto r = append_entry_line(buffer, job.entries[i], source); !r) return error::fail(error::Error::json(r.error()));
        buffer += '\n';
        if (buffer.size() >= kWriteBuffer)
            if (auto r = flush(); !r) return error::fail(error::Error::io(r.error()));
    }
    if (auto r = flush(); !r) return error::fail(error::Error::io(r.error()));

    // From here to the rename the session file is locked, so appenders wait, and what
    // they appended since the file was read follows the rewritten entries.
    auto locked = lock_for_rewrite(job);
    if (!locked) return error::fail(locked.error());
    const std::uint64_t own_bytes = written;
    if (*locked) {
        auto copied = keep_foreign_bytes(job, **locked, *file);
        if (!copied) return error::fail(copied.error());
        written += *copied;
    }
    auto temp = platform::File::open(file->temp_path(), platform::OpenMode::Read);
    if (!temp) return error::fail(error::Error::io(temp.error()));
    auto new_id = temp->id();
    if (!new_id) return error::fail(error::Error::io(new_id.error()));
    if (auto r = file->commit(); !r) return error::fail(error::Error::io(r.error().error));
    locked->reset();

    if (update_index)
        update_index(IndexRowUpdate{job.sessions_dir, job.path, job.header, job.message_count, job.name});
    // Bytes of other writers copied above stay theirs in the new file too.
    DiskMark mark = whole_mark(*new_id, own_bytes, own_digest.finish());
    mark.length = written;
    if (written > own_bytes) mark.foreign.push_back(ByteRange{own_bytes, written});
    return mark;
}

error::Result<AppendedAt> write_under_file_lock(const JsonlAppend& job, const IndexUpdater& update_index,
                                                const AppendOptions& options) {
    auto at = append_under_file_lock(job.path, job.bytes, options);
    if (!at) return at;
    if (update_index)
        update_index(IndexRowUpdate{job.sessions_dir, job.path, job.header, job.message_count, job.name});
    return at;
}

}  // namespace session
