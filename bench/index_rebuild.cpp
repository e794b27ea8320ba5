// Rebuilding the session index of a generated sessions directory (JSONL and SQLite
// session files of mixed sizes) against a bare SQLite bulk insert of the same rows in
// one transaction, with the rebuild's phases (walk, summaries, replacement) timed apart.
// Extra flags: --files=N (default 10000), --sqlite_percent=P (default 5).

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "session/session_entry.hpp"
#include "session_index/index_open.hpp"
#include "session_index/index_rows.hpp"
#include "session_index/rebuild.hpp"
#include "session_sqlite/session_file.hpp"
#include "support/random.hpp"
#include "support/transcript.hpp"

namespace {

namespace fs = std::filesystem;

// Fills a temporary directory with session files, rebuilds its index once untimed, then times the
// full rebuild, its phases one by one and a plain SQLite insert. `generate` fills this struct
// before the benchmarks are registered, and their bodies read it by reference, so it has to
// outlive the run. The rows are summarized once and shared by the replacement phase and the plain
// insert, so both write the same data. Each body returns whether it worked, and `run` turns a
// false into a benchmark error. TimeReporter keeps the seconds per iteration by name, and `main`
// reads them back for the closing table.
struct Setup {
    fs::path root;
    session_index::SessionIndex index;
    fs::path bare_db;
    std::vector<fs::path> files;
    std::vector<fs::path> jsonl_files;
    std::vector<fs::path> sqlite_files;
    // Computed in `generate`, so the benchmarks that write rows do not pay for reading the files.
    std::vector<session_index::SessionIndexRow> rows;
    std::uint64_t bytes = 0;
    // Kept apart from `bytes` because the throughput line at the end covers the JSONL files alone.
    std::uint64_t jsonl_bytes = 0;
};

// 80 % small (1-8 KiB), 18 % medium (16-64 KiB), 2 % large (128-512 KiB).
std::size_t pick_size(bench_support::Random& rnd) {
    // The limits below are running sums, 80 and then 80 + 18: a roll of 79 is still small, 80 is
    // the first medium one and 98 the first large one.
    auto roll = rnd.below(100);
    if (roll < 80) return rnd.between(1, 8) * 1024;
    if (roll < 98) return rnd.between(16, 64) * 1024;
    return rnd.between(128, 512) * 1024;
}

// Parses a JSONL transcript into a header and entries and saves those, so SQLite sessions carry
// the same sort of content as the JSONL ones. Stops with false at the first line that does not
// decode.
bool write_sqlite_session(const fs::path& path, const std::string& transcript) {
    auto lines = bench_support::split_lines(transcript);
    auto header = session::SessionHeader::from_json_str(lines.at(0));
    if (!header) return false;
    std::vector<session::SessionEntry> entries;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        auto entry = session::SessionEntry::from_json_str(lines[i]);
        if (!entry) return false;
        entries.push_back(std::move(*entry));
    }
    return session_sqlite::save_full(path, *header, entries).has_value();
}

// Returns false as soon as one file cannot be made, which leaves the earlier ones for the cleanup
// in `main`.
bool generate(Setup& s, std::size_t count, unsigned sqlite_percent) {
    // One generator with a fixed seed supplies size, kind and name in that order. An added or
    // moved draw would change all the files after it.
    bench_support::Random rnd(20261214);
    for (std::size_t i = 0; i < count; ++i) {
        // Spreads the files over at most 50 directories: file 50 goes back to directory 00, and
        // 10000 files make 200 in each.
        auto dir = s.index.sessions_dir() / fmt::format("--home-dev-project-{:02}--", i % 50);
        fs::create_directories(dir);
        auto size = pick_size(rnd);
        bool as_sqlite = rnd.percent(sqlite_percent);
        // The running number keeps names apart even if the random part repeats. The mask keeps 32
        // bits, which fit the eight hex digits.
        auto path = dir / fmt::format("2026-12-14T19-56-{:05}.000Z_{:08x}.{}", i, rnd.next() & 0xffffffff,
                                      as_sqlite ? "sqlite" : "jsonl");
        if (as_sqlite) {
            // The file's number is also its transcript's seed, so the files do not all start from
            // the same one.
            if (!write_sqlite_session(path, bench_support::generate_transcript(size, i))) return false;
            s.sqlite_files.push_back(path);
        } else {
            if (!bench_support::write_transcript(path, size, i)) return false;
            s.jsonl_files.push_back(path);
        }
    }
    // Listed by the rebuild's own walk instead of from the paths just written, so the rows below
    // are built from what a rebuild would find.
    s.files = session_index::collect_session_files(s.index.sessions_dir());
    for (const auto& f : s.files) s.bytes += session_index::session_file_stats(f).value().size_bytes;
    for (const auto& f : s.jsonl_files) s.jsonl_bytes += fs::file_size(f);
    s.rows = session_index::summarize_files(s.files);
    // Both counts must match: a file the walk missed or the summaries dropped would make the
    // benchmarks compare different amounts of work.
    return s.rows.size() == count && s.files.size() == count;
}

// The baseline: the same rows through the plain SQLite C API, one prepared statement
// reused, in one transaction, on a database with the index's pragmas.
bool bare_bulk_insert(const fs::path& db_path, const std::vector<session_index::SessionIndexRow>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and that handle still has to be
        // closed; closing null does nothing.
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    bool ok = sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
                           "PRAGMA wal_autocheckpoint = 1000; PRAGMA foreign_keys = ON; "
                           "CREATE TABLE IF NOT EXISTS sessions (path TEXT PRIMARY KEY, id TEXT NOT NULL, "
                           "cwd TEXT NOT NULL, timestamp TEXT NOT NULL, message_count INTEGER NOT NULL, "
                           "last_modified_ms INTEGER NOT NULL, size_bytes INTEGER NOT NULL, name TEXT); "
                           "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL); "
                           "BEGIN IMMEDIATE; DELETE FROM sessions;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    // After a failed setup nothing is prepared and `insert` stays null; the loop is then skipped
    // too, as it tests `ok` first.
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO sessions (path,id,cwd,timestamp,message_count,last_modified_ms,"
                                  "size_bytes,name) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < rows.size(); ++i) {
        const auto& r = rows[i];
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. That holds here
        // because `rows` stays unchanged until the statement is finalized.
        sqlite3_bind_text(insert, 1, r.path.data(), static_cast<int>(r.path.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, r.id.data(), static_cast<int>(r.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, r.cwd.data(), static_cast<int>(r.cwd.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, r.timestamp.data(), static_cast<int>(r.timestamp.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(r.message_count));
        sqlite3_bind_int64(insert, 6, r.last_modified_ms);
        sqlite3_bind_int64(insert, 7, static_cast<sqlite3_int64>(r.size_bytes));
        if (r.name) {
            sqlite3_bind_text(insert, 8, r.name->data(), static_cast<int>(r.name->size()), SQLITE_STATIC);
        } else {
            // Bindings survive a reset, so without this a row with no name would be stored with
            // the name of the row before it.
            sqlite3_bind_null(insert, 8);
        }
        // An INSERT returns no rows, so success is SQLITE_DONE. The reset must come before the
        // next round, since binding to a statement that has not been reset is refused.
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    // Also reached after a failure, where the statement may be null; finalizing null is a no-op.
    sqlite3_finalize(insert);
    // The first pass inserts the key and later ones overwrite it. If `ok` is already false, COMMIT
    // is not run, and closing the connection rolls the transaction back.
    ok = ok && sqlite3_exec(db,
                            "INSERT INTO meta (key,value) VALUES ('last_sync_epoch_ms', '1781466992123') "
                            "ON CONFLICT(key) DO UPDATE SET value=excluded.value; COMMIT",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

void run(benchmark::State& state, const std::function<bool()>& body) {
    for (auto _ : state) {
        if (!body()) {
            state.SkipWithError("failed");
            return;
        }
    }
}

// Console output plus the seconds per iteration of each benchmark for the summary.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (!r.error_occurred && r.iterations > 0) {
                // The accumulated time is the total over the iterations, so 3.0 s in 12 iterations
                // is stored as 0.25. The function name lacks the suffixes the console adds for
                // minimum time and real time, so lookups work with the registered name.
                seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
            }
        }
        // The base class does the printing; without this call the console table would be missing.
        ConsoleReporter::ReportRuns(runs);
    }
    double ms(const std::string& name) const {
        auto it = seconds.find(name);
        // Zero means that the benchmark did not run or failed, and `main` tests for it before
        // dividing.
        return it == seconds.end() ? 0.0 : it->second * 1e3;
    }
    std::map<std::string, double> seconds;
};

// Removes the matching arguments from `argv` by shifting the others down, and shrinks `argc`. From
// `bench --files=200 --benchmark_filter=x` it returns 200 and leaves two arguments. The flag must
// include its `=`, and the last of several wins.
std::size_t take_flag(int& argc, char** argv, std::string_view flag, std::size_t fallback) {
    std::size_t value = fallback;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // `data()` can go to strtoull because an argument ends in a null byte. Text without
        // leading digits gives 0, not the fallback.
        if (arg.starts_with(flag)) value = std::strtoull(arg.data() + flag.size(), nullptr, 10);
        else argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const auto count = take_flag(argc, argv, "--files=", 10000);
    const auto sqlite_percent = static_cast<unsigned>(take_flag(argc, argv, "--sqlite_percent=", 5));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    Setup s;
    // The random number makes it unlikely that two runs share a directory.
    s.root = fs::temp_directory_path() / fmt::format("kivo-index-bench-{}", std::random_device{}());
    s.index = session_index::SessionIndex::in_dir(s.root / "sessions");
    s.bare_db = s.root / "bare-index.db";
    // Removes the directory on each return from `main`, the early failures included. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    struct Cleanup {
        fs::path root;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(root, ec);
        }
    } cleanup{s.root};

    const auto started = std::chrono::steady_clock::now();
    if (!generate(s, count, sqlite_percent)) {
        fmt::print(stderr, "generating the sessions directory failed\n");
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    fmt::print("sessions: {} files ({} JSONL, {} SQLite), {:.1f} MB, generated in {:.1f} s (page cache warm)\n",
               s.files.size(), s.jsonl_files.size(), s.sqlite_files.size(), static_cast<double>(s.bytes) / 1e6,
               took.count());

    // One untimed pass first, so the timings see neither freshly written pages still on
    // their way to the disk nor a missing index database.
    if (!session_index::reindex_all(s.index)) {
        fmt::print(stderr, "the warm-up rebuild failed\n");
        return 1;
    }

    // The lambda holds `body` by value, since the parameter is gone by the time the benchmarks
    // run. Real time is used so that waiting for the disk counts as well.
    auto reg = [](const char* name, std::function<bool()> body) {
        benchmark::RegisterBenchmark(name, [body](benchmark::State& st) { run(st, body); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0)
            ->UseRealTime();
    };
    reg("rebuild/full", [&] { return session_index::reindex_all(s.index).has_value(); });
    // Comparing the count catches a short walk and also makes use of the result.
    reg("rebuild/walk", [&] { return session_index::collect_session_files(s.index.sessions_dir()).size() == count; });
    reg("rebuild/summaries_jsonl",
        [&] { return session_index::summarize_files(s.jsonl_files).size() == s.jsonl_files.size(); });
    reg("rebuild/summaries_sqlite",
        [&] { return session_index::summarize_files(s.sqlite_files).size() == s.sqlite_files.size(); });
    // Opening the index is inside the timing, just as the plain insert opens its database on each
    // call.
    reg("rebuild/replace_rows", [&] {
        auto opened = session_index::open_index(s.index);
        return opened && session_index::replace_all_rows(s.rows, opened->connection).has_value();
    });
    reg("bare_sqlite/bulk_insert", [&] { return bare_bulk_insert(s.bare_db, s.rows); });

    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double full = reporter.ms("rebuild/full");
    const double bare = reporter.ms("bare_sqlite/bulk_insert");
    if (full == 0.0 || bare == 0.0) return 0;  // filtered out
    fmt::print("\nrebuild of {} session files: {:9.1f} ms\n", count, full);
    fmt::print("bare SQLite bulk insert:       {:9.1f} ms\n", bare);
    fmt::print("ratio rebuild / bare insert:   {:9.1f}x\n", full / bare);
    fmt::print("\nwhere the rebuild's time goes (phases timed apart):\n");
    double accounted = 0.0;
    for (const char* phase :
         {"rebuild/walk", "rebuild/summaries_jsonl", "rebuild/summaries_sqlite", "rebuild/replace_rows"}) {
        const double ms = reporter.ms(phase);
        accounted += ms;
        fmt::print("  {:26} {:9.1f} ms  {:5.1f} %\n", phase, ms, 100.0 * ms / full);
    }
    // The phases are timed in separate runs, so this remainder can come out negative, and it also
    // takes in a phase that was filtered out. With a full rebuild of 400 ms and phases adding up
    // to 360 ms it shows 40 ms and 10.0 %.
    fmt::print("  {:26} {:9.1f} ms  {:5.1f} %\n", "(not in a phase)", full - accounted, 100.0 * (full - accounted) / full);
    const double jsonl_ms = reporter.ms("rebuild/summaries_jsonl");
    if (jsonl_ms > 0.0) {
        // Bytes / 1e3 / ms is MB/s: 50,000,000 bytes in 100 ms give 500. The `max` avoids dividing
        // by zero when there are no SQLite files.
        fmt::print("JSONL summaries: {:.0f} MB/s over {:.1f} MB; SQLite summaries: {:.3f} ms per file\n",
                   static_cast<double>(s.jsonl_bytes) / 1e3 / jsonl_ms, static_cast<double>(s.jsonl_bytes) / 1e6,
                   reporter.ms("rebuild/summaries_sqlite") / static_cast<double>(std::max<std::size_t>(1, s.sqlite_files.size())));
    }
    return 0;
}
