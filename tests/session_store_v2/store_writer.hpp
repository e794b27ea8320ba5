#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session_store_v2/offset_index_entry.hpp"

using namespace session_store_v2;

namespace store_test {

// A payload text of a session entry: a custom entry with the given id and parent.
std::string entry_payload(const std::string& id, const std::optional<std::string>& parent);

// A message entry payload (counts as a message for the session's counters).
std::string message_payload(const std::string& id, const std::optional<std::string>& parent);

// One frame as the agent writes it.
struct FrameSpec {
    std::string entry_id;
    std::optional<std::string> parent;
    std::string payload;
    // Overrides for damaged fixtures; by default the writer's own numbering.
    std::optional<std::uint64_t> entry_seq = {};
    std::optional<std::uint64_t> frame_seq = {};
    std::optional<std::uint64_t> segment_seq_in_frame = {};
    std::optional<std::string> payload_sha256 = {};
};

// The frame line, "\n" included, with the payload's true digest and length unless
// `spec` overrides them.
std::string frame_line(const FrameSpec& spec, std::uint64_t segment_seq, std::uint64_t frame_seq,
                       std::uint64_t entry_seq);

// Writes a store the way the agent would: frames appended to numbered segment files and
// one index line per frame (written by `write_index`).
class StoreWriter {
public:
    explicit StoreWriter(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path segment(std::uint64_t seq) const;

    // Starts appending to segment `seq` (frames count from 1 again).
    void start_segment(std::uint64_t seq);
    // Appends a frame to the current segment and records its index line.
    const OffsetIndexEntry& add(FrameSpec spec);
    // Convenience: a custom entry with this id and parent.
    const OffsetIndexEntry& add(const std::string& id, const std::optional<std::string>& parent = std::nullopt);
    // Appends raw bytes to a segment without indexing them.
    void append_raw(std::uint64_t seq, const std::string& bytes);

    std::vector<OffsetIndexEntry>& entries() { return entries_; }
    // The index text of the recorded lines (compact JSON lines, each with "\n").
    std::string index_text() const;
    void write_index() const;

private:
    std::filesystem::path root_;
    std::uint64_t segment_ = 1;
    std::uint64_t next_frame_ = 1;
    std::uint64_t next_entry_ = 1;
    std::vector<OffsetIndexEntry> entries_;
};

// Every regular file under `root` with its bytes, by relative path.
std::vector<std::pair<std::string, std::string>> snapshot_files(const std::filesystem::path& root);

}  // namespace store_test
