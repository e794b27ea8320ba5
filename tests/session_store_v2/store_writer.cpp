/*
 * Builds a session store on disk for tests: JSON payloads are wrapped in frame lines, which are
 * appended to numbered segment files. `add` ties the steps together: it picks the sequence
 * numbers, writes the line and keeps a matching index entry in memory. Those entries reach the
 * disk only through `write_index`, so call it after the last `add`. `snapshot_files` reads a
 * directory tree back as sorted pairs, so two states can be compared.
 */
#include "store_writer.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "json/writer.hpp"
#include "session_store_v2/checksums.hpp"
#include "platform/file_status.hpp"
#include "support/temp_dir.hpp"

using namespace session_store_v2;

namespace store_test {

namespace {

std::string json_string(const std::string& s) {
    std::string out;
    json::Writer w(out);
    w.string(s);
    return out;
}

// The text brings its own leading comma so it can follow the id directly. Without a parent the
// member is left out altogether, whereas a frame line writes `null`.
std::string parent_member(const std::optional<std::string>& parent) {
    return parent ? fmt::format(",\"parentId\":{}", json_string(*parent)) : std::string();
}

}  // namespace

std::string entry_payload(const std::string& id, const std::optional<std::string>& parent) {
    return fmt::format(R"({{"type":"custom","id":{}{},"timestamp":"2025-01-01T00:00:00.000Z","customType":"note"}})",
                       json_string(id), parent_member(parent));
}

std::string message_payload(const std::string& id, const std::optional<std::string>& parent) {
    return fmt::format(
        R"({{"type":"message","id":{}{},"timestamp":"2025-01-01T00:00:00.000Z","message":{{"role":"user","content":"hi"}}}})",
        json_string(id), parent_member(parent));
}

std::string frame_line(const FrameSpec& spec, std::uint64_t segment_seq, std::uint64_t frame_seq,
                       std::uint64_t entry_seq) {
    const auto digest = spec.payload_sha256.value_or(session_store_v2::sha256_hex(spec.payload));
    // The payload goes in as raw JSON, not as a quoted string, so malformed text breaks the whole
    // line. `segment_seq_in_frame` changes only the number printed here, not the file the frame
    // lands in.
    return fmt::format(
        R"({{"schema":"kivo.session_store_v2.segment_frame.v1","segmentSeq":{},"frameSeq":{},"entrySeq":{},"entryId":{},"parentEntryId":{},"entryType":"custom","timestamp":"2025-01-01T00:00:00.000Z","payloadSha256":"{}","payloadBytes":{},"payload":{}}})"
        "\n",
        spec.segment_seq_in_frame.value_or(segment_seq), frame_seq, entry_seq, json_string(spec.entry_id),
        spec.parent ? json_string(*spec.parent) : "null", digest, spec.payload.size(), spec.payload);
}

StoreWriter::StoreWriter(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ / "segments");
    std::filesystem::create_directories(root_ / "index");
}

std::filesystem::path StoreWriter::segment(std::uint64_t seq) const {
    return root_ / "segments" / fmt::format("{:016}.seg", seq);
}

// Entry numbers run on across segments: after entries 1 and 2 in segment 1, the first frame of
// segment 2 is frame 1, entry 3.
void StoreWriter::start_segment(std::uint64_t seq) {
    segment_ = seq;
    next_frame_ = 1;
}

const OffsetIndexEntry& StoreWriter::add(FrameSpec spec) {
    const auto entry_seq = spec.entry_seq.value_or(next_entry_);
    const auto frame_seq = spec.frame_seq.value_or(next_frame_);
    const auto line = frame_line(spec, segment_, frame_seq, entry_seq);
    const auto path = segment(segment_);
    // Taken before the append, because the old file end is where this frame starts. Asking the
    // file also counts bytes from `append_raw`: after 10 raw bytes in a new segment the offset is
    // 10.
    std::uint64_t offset = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    append_raw(segment_, line);
    entries_.push_back(OffsetIndexEntry{
        .schema = std::string(OffsetIndexEntry::kSchema),
        .entry_seq = entry_seq,
        .entry_id = spec.entry_id,
        .segment_seq = segment_,
        .frame_seq = frame_seq,
        .byte_offset = offset,
        .byte_length = line.size(),
        .crc32c = session_store_v2::crc32c_hex(line),
        .state = std::string(OffsetIndexEntry::kActive),
    });
    next_entry_ = entry_seq + 1;
    next_frame_ = frame_seq + 1;
    // The reference points into the vector, so a later `add` may invalidate it.
    return entries_.back();
}

const OffsetIndexEntry& StoreWriter::add(const std::string& id, const std::optional<std::string>& parent) {
    return add(FrameSpec{.entry_id = id, .parent = parent, .payload = entry_payload(id, parent)});
}

void StoreWriter::append_raw(std::uint64_t seq, const std::string& bytes) {
    // Binary mode keeps each line feed a single byte, so recorded offsets and lengths match the
    // file.
    std::ofstream out(segment(seq), std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot append to " + segment(seq).string());
}

std::string StoreWriter::index_text() const {
    std::string out;
    for (const auto& entry : entries_) {
        json::Writer w(out);
        entry.serialize(w);
        out += '\n';
    }
    return out;
}

void StoreWriter::write_index() const { test_support::write_file(root_ / "index" / "offsets.jsonl", index_text()); }

std::vector<std::pair<std::string, std::string>> snapshot_files(const std::filesystem::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
        // `is_regular_file` follows symlinks, so links need their own check.
        if (!item.is_regular_file() || platform::is_link(item.path())) continue;
        files.emplace_back(std::filesystem::relative(item.path(), root).string(), test_support::read_file(item.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace store_test
