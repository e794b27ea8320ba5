#include "session/jsonl_writer.hpp"

#include <random>

#include "platform/file.hpp"

namespace session {

namespace {

constexpr std::size_t kWriteBuffer = 1024 * 1024;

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

std::expected<platform::TempFile, error::IoError> create_rewrite_temp(const std::filesystem::path& dir) {
    static constexpr char kAlnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".tmp";
        for (int i = 0; i < 6; ++i) name += kAlnum[rd() % (sizeof kAlnum - 1)];
        auto path = dir / name;
        auto file = platform::File::open(path, platform::OpenMode::CreateNew);
        if (file) return platform::TempFile{std::move(*file), std::move(path)};
        if (file.error().is_not_found() || attempt == 99) return std::unexpected(file.error());
    }
    return std::unexpected(error::IoError::described("no free temporary name"));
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

error::Result<void> write_jsonl_file(const JsonlRewrite& job, const IndexUpdater& update_index) {
    const auto dir = job.path.has_parent_path() ? job.path.parent_path() : std::filesystem::path(".");
    auto temp = create_rewrite_temp(dir);
    if (!temp) return error::fail(error::Error::io(temp.error()));
    auto abandon = [&](error::Error e) -> error::Result<void> {
        temp->file.close();
        std::error_code ignored;
        std::filesystem::remove(temp->path, ignored);
        return error::fail(std::move(e));
    };

    // The new file takes the old one's permissions: a rewrite must not open an
    // owner-only session to other users.
    std::error_code perm_ec;
    if (const auto old = std::filesystem::status(job.path, perm_ec); !perm_ec && std::filesystem::is_regular_file(old))
        std::filesystem::permissions(temp->path, old.permissions() & std::filesystem::perms::mask, perm_ec);

    std::string buffer;
    buffer.reserve(kWriteBuffer + 4096);
    auto flush = [&]() -> std::expected<void, error::IoError> {
        auto r = temp->file.write_all(buffer);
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
        if (auto r = append_entry_line(buffer, job.entries[i], source); !r) return abandon(error::Error::json(r.error()));
        buffer += '\n';
        if (buffer.size() >= kWriteBuffer)
            if (auto r = flush(); !r) return abandon(error::Error::json(json::Error(r.error().message())));
    }
    if (auto r = flush(); !r) return abandon(error::Error::io(r.error()));
    // Durability: the data reach the disk before the rename makes them the session.
    if (auto r = temp->file.sync(); !r) return abandon(error::Error::io(r.error()));
    if (auto r = platform::rename_replace(temp->path, job.path); !r) return abandon(error::Error::io(r.error()));
    temp->file.close();
    platform::sync_directory(dir);

    if (update_index)
        update_index(IndexRowUpdate{job.sessions_dir, job.path, job.header, job.message_count, job.name});
    return {};
}

error::Result<void> write_under_file_lock(const JsonlAppend& job, const IndexUpdater& update_index,
                                   const AppendOptions& options) {
    if (auto r = append_under_file_lock(job.path, job.bytes, options); !r) return r;
    if (update_index)
        update_index(IndexRowUpdate{job.sessions_dir, job.path, job.header, job.message_count, job.name});
    return {};
}

}  // namespace session
