#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace session_store_v2 {

// One frame line of a segment file: an entry with its sequence numbers and digest.
// The payload is kept as its exact JSON text, unparsed.
struct SegmentFrame {
    std::string schema;
    std::uint64_t segment_seq = 0;
    std::uint64_t frame_seq = 0;
    std::uint64_t entry_seq = 0;
    std::string entry_id;
    std::optional<std::string> parent_entry_id;
    std::string entry_type;
    std::string timestamp;
    std::string payload_sha256;
    std::uint64_t payload_bytes = 0;
    std::string payload;  // raw JSON text of any value

    bool operator==(const SegmentFrame&) const = default;

    // Reads one JSON text (an object, or the eleven values by position). `doc` is
    // scratch space that callers reuse across frames.
    static std::expected<SegmentFrame, json::Error> from_json_str(std::string_view text, json::Document& doc);
    static std::expected<SegmentFrame, json::Error> from_json_str(std::string_view text);
};

// The same frame read in place: every text points into the parsed document or its
// text, so it is valid while both live. Reads exactly what SegmentFrame reads.
struct SegmentFrameView {
    std::string_view schema;
    std::uint64_t segment_seq = 0;
    std::uint64_t frame_seq = 0;
    std::uint64_t entry_seq = 0;
    std::string_view entry_id;
    std::optional<std::string_view> parent_entry_id;
    std::string_view entry_type;
    std::string_view timestamp;
    std::string_view payload_sha256;
    std::uint64_t payload_bytes = 0;
    std::string_view payload;

    static std::expected<SegmentFrameView, json::Error> from_json_str(std::string_view text, json::Document& doc);
};

// Any JSON value, kept as the exact text it has in the document.
struct RawJsonCodec {
    static std::expected<std::string, json::Error> read(json::ValueRef v) { return std::string(v.raw_text()); }
    static void write(json::Writer& w, const std::string& text) { w.raw(text); }
};

// The raw text of any JSON value, in place.
struct RawJsonViewCodec {
    static std::expected<std::string_view, json::Error> read(json::ValueRef v) { return v.raw_text(); }
    static void write(json::Writer& w, std::string_view text) { w.raw(text); }
};

}  // namespace session_store_v2

template <>
struct json::Record<session_store_v2::SegmentFrame> {
    static constexpr std::string_view name = "SegmentFrame";
    static constexpr auto fields = std::make_tuple(
        json::field("schema", &session_store_v2::SegmentFrame::schema), json::field("segmentSeq", &session_store_v2::SegmentFrame::segment_seq),
        json::field("frameSeq", &session_store_v2::SegmentFrame::frame_seq), json::field("entrySeq", &session_store_v2::SegmentFrame::entry_seq),
        json::field("entryId", &session_store_v2::SegmentFrame::entry_id),
        json::field("parentEntryId", &session_store_v2::SegmentFrame::parent_entry_id),
        json::field("entryType", &session_store_v2::SegmentFrame::entry_type), json::field("timestamp", &session_store_v2::SegmentFrame::timestamp),
        json::field("payloadSha256", &session_store_v2::SegmentFrame::payload_sha256),
        json::field("payloadBytes", &session_store_v2::SegmentFrame::payload_bytes),
        json::field_with<session_store_v2::RawJsonCodec>("payload", &session_store_v2::SegmentFrame::payload));
};

template <>
struct json::Record<session_store_v2::SegmentFrameView> {
    using F = session_store_v2::SegmentFrameView;
    static constexpr std::string_view name = "SegmentFrame";
    static constexpr auto fields = std::make_tuple(
        json::field("schema", &F::schema), json::field("segmentSeq", &F::segment_seq),
        json::field("frameSeq", &F::frame_seq), json::field("entrySeq", &F::entry_seq),
        json::field("entryId", &F::entry_id), json::field("parentEntryId", &F::parent_entry_id),
        json::field("entryType", &F::entry_type), json::field("timestamp", &F::timestamp),
        json::field("payloadSha256", &F::payload_sha256), json::field("payloadBytes", &F::payload_bytes),
        json::field_with<session_store_v2::RawJsonViewCodec>("payload", &F::payload));
};
