// Opening a generated segmented session store (bootstrap plus full validation of every
// frame: checksums, payload digests, parent links) against hashing the same frame
// bytes with SHA-256 alone. Rates are by wall-clock time (the open may use several
// threads). Extra flag: --store_mb=N (default 200).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <openssl/evp.h>

#include "json/document.hpp"
#include "json/writer.hpp"
#include "session_store_v2/checksums.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "support/bench_args.hpp"
#include "support/rate_reporter.hpp"
#include "support/transcript.hpp"

namespace {

constexpr std::uint64_t kSeed = 11;
// Tested after a frame is appended, so a segment ends with the frame that reaches this size and
// can run over it by part of that frame.
constexpr std::size_t kSegmentBytes = 32 * 1024 * 1024;

std::string json_quoted(std::string_view s) {
    std::string out;
    json::Writer w(out);
    w.string(s);
    return out;
}

// The store the agent would write for the transcript's entries: frame lines in
// segments of about 32 MiB and one index line per frame. Gives the frame bytes.
std::string write_store(const std::filesystem::path& root, std::size_t target) {
    const auto transcript = bench_support::generate_transcript(target, kSeed);
    auto lines = bench_support::split_lines(transcript);
    std::filesystem::create_directories(root / "segments");
    std::filesystem::create_directories(root / "index");
    std::string frames, segment, index;
    std::uint64_t segment_seq = 1, frame_seq = 1, entry_seq = 1;
    // Writes the pending segment out and empties it, which also restarts the frame offsets at 0;
    // the caller advances segment_seq. The stream is a temporary, so the file is closed when the
    // statement ends.
    auto flush_segment = [&] {
        std::ofstream(session_store_v2::segment_path(root, segment_seq), std::ios::binary) << segment;
        frames += segment;
        segment.clear();
    };
    json::Document doc;
    // Index 0 is skipped, so the transcript's first line never becomes a frame.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto payload = lines[i];
        auto root_value = doc.parse(payload);
        // Skipped before any counter moves, so the sequence numbers stay free of gaps.
        if (!root_value) continue;
        std::string id, parent;
        for (auto m : root_value->members()) {
            if (m.key == "id" && m.value.is_string()) id = m.value.as_string();
            if (m.key == "parentId" && m.value.is_string()) parent = m.value.as_string();
        }
        // The payload goes in byte for byte, so its digest and length describe the bytes stored in
        // the frame. The line ends in a newline, which its length and checksum in the index
        // include. A missing parent is written as null.
        const auto line = fmt::format(
            R"({{"schema":"kivo.session_store_v2.segment_frame.v1","segmentSeq":{},"frameSeq":{},"entrySeq":{},"entryId":{},"parentEntryId":{},"entryType":"entry","timestamp":"2025-01-01T00:00:00.000Z","payloadSha256":"{}","payloadBytes":{},"payload":{}}})"
            "\n",
            segment_seq, frame_seq, entry_seq, json_quoted(id), parent.empty() ? std::string("null") : json_quoted(parent),
            session_store_v2::sha256_hex(payload), payload.size(), payload);
        // segment.size() is the frame's offset and must be read before the line is appended: with
        // a first frame of 500 bytes, the first two entries hold offsets 0 and 500.
        session_store_v2::OffsetIndexEntry entry{std::string(session_store_v2::OffsetIndexEntry::kSchema), entry_seq, id, segment_seq, frame_seq,
                               segment.size(), line.size(), session_store_v2::crc32c_hex(line),
                               std::string(session_store_v2::OffsetIndexEntry::kActive)};
        json::Writer w(index);
        entry.serialize(w);
        index += '\n';
        segment += line;
        ++entry_seq;
        ++frame_seq;
        // frame_seq restarts in each segment while entry_seq runs on: if segment 1 takes 1000
        // frames, the next is segment 2, frame 1, entry 1001.
        if (segment.size() >= kSegmentBytes) {
            flush_segment();
            ++segment_seq;
            frame_seq = 1;
        }
    }
    // Empty when the last frame has just closed a segment or no line parsed; no empty segment file
    // is written then.
    if (!segment.empty()) flush_segment();
    std::ofstream(root / "index" / "offsets.jsonl", std::ios::binary) << index;
    return frames;
}

void open_store(benchmark::State& state, const std::filesystem::path& root, std::int64_t bytes) {
    for (auto _ : state) {
        auto store = session_store_v2::SessionStoreV2::open(root);
        if (!store) {
            state.SkipWithError(store.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(store->chain_hash.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void sha256_only(benchmark::State& state, const std::string& frames) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        // One call on one thread over bytes already in memory, so no file reading is in this rate.
        EVP_Digest(frames.data(), frames.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before the library sees the arguments, since an unrecognized one ends the run below.
    const auto target = bench_support::take_size_flag(argc, argv, "--store_mb", 200, 1000 * 1000);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const auto root = std::filesystem::temp_directory_path() / fmt::format("kivo-bench-store-{}.v2", kSeed);
    // Segments left by an earlier, larger run would otherwise stay beside the new ones.
    std::filesystem::remove_all(root);
    const auto frames = write_store(root, target);
    const auto bytes = static_cast<std::int64_t>(frames.size());
    fmt::print("store: {:.1f} MB of frames in {} segments\n", static_cast<double>(bytes) / 1e6,
               (frames.size() + kSegmentBytes - 1) / kSegmentBytes);

    benchmark::RegisterBenchmark("store_v2/open_and_validate", open_store, root, bytes)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();
    // Passed by reference to spare a copy of all the frames; the string must outlive the run
    // below.
    benchmark::RegisterBenchmark("store_v2/sha256_only", sha256_only, std::cref(frames))
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0)
        ->UseRealTime();

    bench_support::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(root);

    const double open = reporter.rate("store_v2/open_and_validate");
    const double sha = reporter.rate("store_v2/sha256_only");
    if (open == 0 || sha == 0) return 0;
    // Both rates cover the same byte count, so the time ratio is the inverse of the rate ratio:
    // 500 MB/s against 1500 MB/s gives 3.00x.
    fmt::print("\nopen + validate: {:8.1f} MB/s  ({:.2f}x the time of SHA-256 alone)\n", open / 1e6, sha / open);
    fmt::print("SHA-256 alone:   {:8.1f} MB/s\n", sha / 1e6);
    return 0;
}
