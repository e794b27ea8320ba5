/*
 * Reads and writes the session header record through the field table declared beside the type, and
 * appends a lone version member to an object assembled as text.
 */
#include "session/session_header.hpp"

#include <charconv>

namespace session {

std::expected<SessionHeader, json::Error> SessionHeader::from_json_str(std::string_view text) {
    return json::from_json_str<SessionHeader>(text);
}

void SessionHeader::write(json::Writer& w) const { json::write_record(w, *this); }

std::string SessionHeader::to_json_string() const { return json::to_json_string(*this); }

void SessionHeader::serialize_version(std::string& buffer, std::uint8_t version, bool first_member) {
    if (!first_member) buffer += ',';
    buffer += "\"version\":";
    // A uint8_t prints as at most three digits (255), so to_chars cannot run out of room.
    char digits[4];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, version);
    (void)ec;
    buffer.append(digits, end);
}

}  // namespace session
