/*
 * Binds OffsetIndexEntry to the generic JSON record code, so parsing and writing both follow the
 * one field table in its Record specialisation and cannot drift apart in keys or order.
 */
#include "session_store_v2/offset_index_entry.hpp"

namespace session_store_v2 {

std::expected<OffsetIndexEntry, json::Error> OffsetIndexEntry::from_json_str(std::string_view text) {
    return json::from_json_str<OffsetIndexEntry>(text);
}

std::expected<OffsetIndexEntry, json::Error> OffsetIndexEntry::from_json_str(std::string_view text,
                                                                            json::Document& doc) {
    return json::from_json_str<OffsetIndexEntry>(text, doc);
}

void OffsetIndexEntry::serialize(json::Writer& w) const { json::write_record(w, *this); }

}  // namespace session_store_v2
