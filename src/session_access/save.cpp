/*
 * Saves a session by choosing a back end, then either rewriting the whole file or appending the
 * entries past the persisted count. save_session refreshes the derived fields, names a new file if
 * there is no path, and branches to SQLite, a full JSONL rewrite or a JSONL append. Sessions that
 * came from a store v2 take the rewrite branch, after rehydrate_from_v2 has filled in a partial
 * one. JSONL work runs on a separate thread while the caller waits, and the persisted count and
 * disk mark move forward only after a write succeeds.
 */
#include "platform/file.hpp"
#include "session_access/save.hpp"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <limits>

#include "config/paths.hpp"
#include "platform/environment.hpp"
#include "platform/one_shot.hpp"
#include "platform/thread.hpp"
#include "session_access/preview.hpp"
#include "session_index/session_index.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "text/utf8.hpp"

namespace session_access {

namespace fs = std::filesystem;

std::string session_dir_name(std::string_view working_dir) {
    while (!working_dir.empty() && (working_dir.front() == '/' || working_dir.front() == '\\'))
        working_dir.remove_prefix(1);
    std::string name(working_dir);
    // "/home/me/app" becomes "--home-me-app--". "C:\work" has no leading slash and becomes
    // "--C--work--", since the colon and the backslash each turn into a dash.
    std::replace_if(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '-');
    return fmt::format("--{}--", name);
}

std::string session_file_name(std::int64_t unix_ms, std::string_view session_id, std::string_view extension) {
    // "%Y-%m-%dT%H-%M-%S%.3fZ": the RFC 3339 text with '-' for ':'.
    std::string time = session::rfc3339_millis(unix_ms);
    std::replace(time.begin(), time.end(), ':', '-');
    std::string part;
    std::size_t chars = 0;
    // The limit counts characters, not bytes, so a multi-byte character uses one of the eight
    // places and becomes one underscore: "ab/é12345" gives "ab__1234".
    for (std::size_t i = 0; i < session_id.size() && chars < 8; ++chars) {
        // One character (a whole UTF-8 sequence) at a time.
        const std::size_t len = text::char_length(session_id, i);
        // std::isalnum needs a value in the unsigned char range; a negative char would be
        // undefined behaviour.
        const auto c = static_cast<unsigned char>(session_id[i]);
        const bool keep = len == 1 && (std::isalnum(c) || c == '-');
        part += keep ? static_cast<char>(c) : '_';
        i += len;
    }
    // An id that is empty or leaves nothing but underscores would say nothing in the file name, so
    // a fixed word replaces it.
    if (part.empty() || part.find_first_not_of('_') == std::string::npos) part = "session";
    return fmt::format("{}_{}.{}", time, part, extension);
}

namespace {

fs::path sessions_dir_of(const session::Session& s) { return s.sessions_dir.value_or(config::sessions_dir()); }

session::IndexUpdater default_updater() {
    return [](const session::IndexRowUpdate& u) {
        session_index::upsert_session(u.sessions_dir, u.path, u.header, u.message_count, u.name);
    };
}

// Derived fields refreshed before every save.
void refresh_index(session::Session& s) {
    auto index = session::Session::rebuild_entry_index(s.entries, &s.entry_sources);
    s.entry_ids = std::move(index.entry_ids);
    s.entry_positions = std::move(index.entry_positions);
    s.name = std::move(index.name);
    const auto max = std::numeric_limits<std::uint64_t>::max();
    // Messages left out of a partial load still count: 40 rebuilt plus 60 omitted gives 100. The
    // comparison comes before the addition so that the sum stops at the maximum and does not wrap.
    s.message_count = index.message_count > max - s.omitted_messages ? max : index.message_count + s.omitted_messages;
    // A single chain must also end at the entry the session holds as its last one; otherwise the
    // flag is cleared.
    s.single_chain = index.single_chain && index.last_entry_id == s.last_entry_id;
}

error::Result<void> name_new_file(session::Session& s, const SaveOptions& options, bool sqlite) {
    fs::path cwd;
    if (options.working_dir) {
        cwd = *options.working_dir;
    } else {
        std::error_code ec;
        cwd = fs::current_path(ec);
        if (ec) return error::fail(error::from_error_code(ec, {}));
    }
    const auto dir = sessions_dir_of(s) / platform::path_from_utf8(session_dir_name(platform::path_to_utf8(cwd)));
    if (auto made = platform::create_private_directories(dir); !made) return error::fail(error::Error::io(made.error()));
    // The path is set last, after the directory exists. A failure above leaves the session without
    // a path, so the next save names a file afresh.
    s.path = dir / platform::path_from_utf8(session_file_name(options.clock(), s.header.id, sqlite ? "sqlite" : "jsonl"));
    return {};
}

// Runs a JSONL job on a thread of its own and waits for its one result.
template <class T>
error::Result<T> run_job(std::move_only_function<error::Result<T>()> job, std::string_view cancelled) {
    auto [tx, rx] = platform::OneShot<error::Result<T>>::make();
    auto thread = platform::Thread::start([tx = std::move(tx), job = std::move(job)]() mutable { tx.send(job()); });
    if (!thread) return error::fail(error::Error::io(thread.error()));
    // Receiving comes before joining and ends either with the job's result or with none. The join
    // outcome is dropped, so a job that ends without sending is reported with the caller's
    // cancelled text.
    auto result = rx.receive();
    (void)thread->join();
    if (!result) return error::fail(error::Error::session(std::string(cancelled)));
    return std::move(*result);
}

void mark_rewritten(session::Session& s) {
    // Call this only after the whole file has been written: it declares every entry stored and
    // restarts the count of appends.
    s.persisted_count->store(s.entries.size());
    s.header_dirty = false;
    s.appends_since_rewrite = 0;
}

error::Result<void> save_sqlite(session::Session& s, const session::IndexUpdater& update) {
    const auto count = s.entries.size();
    if (s.needs_full_rewrite()) {
        if (auto r = session_sqlite::save_full(*s.path, s.header, s.entries, s.entry_sources); !r) return r;
        mark_rewritten(s);
    } else if (s.persisted() < count) {
        // The back end may decide to rewrite although an append was requested, so the kind it
        // returns, not the branch taken here, selects which counters change. An error returns
        // before either update.
        auto r = session_sqlite::append_or_rewrite(*s.path, s.header, s.entries, s.entry_sources, s.persisted(),
                                                   s.message_count, s.name);
        if (!r) return error::fail(r.error());
        if (*r == session_sqlite::WriteKind::Rewritten) {
            mark_rewritten(s);
        } else {
            s.persisted_count->store(count);
            ++s.appends_since_rewrite;
        }
    }
    // Reached even when no entry was new, so the index row is refreshed on each successful SQLite
    // save.
    update(session::IndexRowUpdate{sessions_dir_of(s), *s.path, s.header, s.message_count, s.name});
    return {};
}

error::Result<void> save_jsonl_full(session::Session& s, const session::IndexUpdater& update,
                                    const session::AppendOptions& lock) {
    session::JsonlRewrite job{*s.path,           s.header, s.entries, s.entry_sources, sessions_dir_of(s),
                              s.name,            s.message_count, s.disk, lock};
    auto r = run_job<session::DiskMark>([job = std::move(job), update]() { return session::write_jsonl_file(job, update); },
                                        "Save task cancelled");
    if (!r) return error::fail(r.error());
    // The new disk mark and the counters are stored together once the job has succeeded; on error
    // both keep their earlier values.
    s.disk = std::move(*r);
    mark_rewritten(s);
    return {};
}

error::Result<void> save_jsonl_append(session::Session& s, const session::IndexUpdater& update, const session::AppendOptions& append) {
    const auto count = s.entries.size();
    const auto persisted_entries = s.persisted();
    // With nothing new, neither the file nor the index updater is touched.
    if (persisted_entries >= count) return {};
    std::uint64_t estimate = 513;
    std::error_code ec;
    if (const auto size = fs::file_size(*s.path, ec); !ec)
        estimate = std::clamp<std::uint64_t>(size / std::max<std::uint64_t>(persisted_entries, 1), 512, 262'144) + 1;
    std::string bytes;
    bytes.reserve(estimate * (count - persisted_entries));
    for (std::size_t i = persisted_entries; i < count; ++i) {
        // The source list may be shorter than the entry list; an entry beyond its end is passed
        // with an empty source.
        const auto source = i < s.entry_sources.size() ? std::string_view(s.entry_sources[i]) : std::string_view{};
        if (auto r = session::append_entry_line(bytes, s.entries[i], source); !r) return error::fail(error::Error::json(r.error()));
        bytes += '\n';
    }
    // All lines are serialised before the job starts, so an entry that fails to convert leaves the
    // file untouched.
    session::JsonlAppend job{*s.path, std::move(bytes), sessions_dir_of(s), s.header, s.name, s.message_count};
    auto r = run_job<session::AppendedAt>(
        [job = std::move(job), update, append]() { return session::write_under_file_lock(job, update, append); },
        "Append task cancelled");
    if (!r) return error::fail(r.error());
    s.disk = session::mark_after_append(std::move(s.disk), *r);
    s.persisted_count->store(count);
    ++s.appends_since_rewrite;
    return {};
}

}  // namespace

error::Result<void> rehydrate_from_v2(session::Session& s) {
    if (!s.v2_partial) return {};
    // Without a store directory there is nothing to read the rest from, so the session is accepted
    // as it stands.
    if (!s.v2_store_dir) {
        s.v2_partial = false;
        return {};
    }
    // Marks where the unsaved entries begin in the partial list. It must be taken before the list
    // and the persisted count are replaced below.
    const auto stored_before = s.persisted();
    auto store = session_store_v2::SessionStoreV2::open(*s.v2_store_dir);
    if (!store) return error::fail(store.error());
    auto full = store->read_active_path(s.header, session::V2OpenMode::full());
    if (!full) return error::fail(full.error());
    // A rewrite from an incomplete read would drop the skipped entries from the file, so the
    // session is left unchanged and the save fails.
    if (!full->corrupted_entries.empty() || !full->orphaned_links.empty())
        return error::fail(error::Error::session(fmt::format("V2 rehydration failed with {} skipped entries and {} orphaned links",
                                               full->corrupted_entries.size(), full->orphaned_links.size())));
    auto entries = std::move(full->session.entries);
    auto sources = std::move(full->session.entry_sources);
    // Keeps sources and entries the same length, so the sources pushed below land at the index of
    // their entry.
    sources.resize(entries.size());
    const auto from_store = entries.size();
    // If 5 of the store's 100 entries were loaded and 2 were added since, the full read supplies
    // 100 and this loop adds indexes 5 and 6, giving 102.
    for (std::size_t i = stored_before; i < s.entries.size(); ++i) {
        entries.push_back(s.entries[i]);
        sources.push_back(i < s.entry_sources.size() ? s.entry_sources[i] : std::string{});
    }
    auto index = session::Session::rebuild_entry_index(entries, &sources);
    s.entries = std::move(entries);
    s.entry_sources = std::move(sources);
    s.apply_index(std::move(index));
    // Counts the store's entries alone, so the ones added by the loop remain marked as unsaved
    // until a write succeeds.
    s.persisted_count->store(from_store);
    s.omitted_messages = 0;
    s.v2_open_mode = session::V2OpenMode::full();
    s.v2_partial = false;
    return {};
}

error::Result<void> save_session(session::Session& s, const SaveOptions& options) {
    refresh_index(s);
    const auto ext = s.path ? path_extension(*s.path) : std::nullopt;
    // An existing "sqlite" or "jsonl" extension overrides the preference; prefer_sqlite decides
    // for a session without a path or with another extension. This must be settled before naming,
    // which takes the new file's extension from it.
    const bool sqlite = ext == "sqlite" || (ext != "jsonl" && s.prefer_sqlite);
    if (!s.path)
        if (auto r = name_new_file(s, options, sqlite); !r) return r;
    const auto update = options.update_index ? options.update_index : default_updater();
    if (sqlite) return save_sqlite(s, update);

    // A session read from a store v2 (in part, which is completed first, or in full) is
    // written whole: its JSONL file may be older than the store, so appending to it
    // would leave dangling parents. Once rewritten, the JSONL file is the session.
    const bool from_store = s.v2_partial || s.v2_store_dir.has_value();
    if (from_store || s.needs_full_rewrite()) {
        // Returns at once for a session that is not partial, so ordinary rewrites pass through
        // unaffected.
        if (auto r = rehydrate_from_v2(s); !r) return r;
        auto written = save_jsonl_full(s, update, options.append);
        if (written) {
            s.v2_store_dir.reset();
        } else if (from_store) {
            // Rehydration may already have cleared v2_partial, so the need for a rewrite is
            // recorded in a flag that outlasts this call.
            s.header_dirty = true;  // the next save rewrites again
        }
        return written;
    }
    return save_jsonl_append(s, update, options.append);
}

}  // namespace session_access
