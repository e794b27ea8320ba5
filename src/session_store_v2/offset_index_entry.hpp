#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace session_store_v2 {

// One line of index/offsets.jsonl: where one frame lies and its checksum.
struct OffsetIndexEntry {
    std::string schema;
    std::uint64_t entry_seq = 0;
    std::string entry_id;
    std::uint64_t segment_seq = 0;
    std::uint64_t frame_seq = 0;
    std::uint64_t byte_offset = 0;
    std::uint64_t byte_length = 0;
    std::string crc32c;
    std::string state;

    bool operator==(const OffsetIndexEntry&) const = default;

    // The schema id and state written by this system.
    static constexpr std::string_view kSchema = "kivo.session_store_v2.offset_index.v1";
    static constexpr std::string_view kActive = "active";

    // Reads one JSON text (an object in any key order, or the nine values by position).
    static std::expected<OffsetIndexEntry, json::Error> from_json_str(std::string_view text);
    // The same with scratch space that a reader of many lines reuses.
    static std::expected<OffsetIndexEntry, json::Error> from_json_str(std::string_view text, json::Document& doc);

    // Writes the compact object, keys in declared order, without a line end.
    void serialize(json::Writer& w) const;
};

}  // namespace session_store_v2

template <>
struct json::Record<session_store_v2::OffsetIndexEntry> {
    static constexpr std::string_view name = "OffsetIndexEntry";
    static constexpr auto fields = std::make_tuple(
        json::field("schema", &session_store_v2::OffsetIndexEntry::schema), json::field("entrySeq", &session_store_v2::OffsetIndexEntry::entry_seq),
        json::field("entryId", &session_store_v2::OffsetIndexEntry::entry_id),
        json::field("segmentSeq", &session_store_v2::OffsetIndexEntry::segment_seq),
        json::field("frameSeq", &session_store_v2::OffsetIndexEntry::frame_seq),
        json::field("byteOffset", &session_store_v2::OffsetIndexEntry::byte_offset),
        json::field("byteLength", &session_store_v2::OffsetIndexEntry::byte_length),
        json::field("crc32c", &session_store_v2::OffsetIndexEntry::crc32c), json::field("state", &session_store_v2::OffsetIndexEntry::state));
};
