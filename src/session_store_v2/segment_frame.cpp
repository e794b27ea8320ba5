/*
 * Parses frame lines into two forms: SegmentFrame owns copies of its texts, while SegmentFrameView
 * points into the document and line.
 */
#include "session_store_v2/segment_frame.hpp"

namespace session_store_v2 {

std::expected<SegmentFrame, json::Error> SegmentFrame::from_json_str(std::string_view text, json::Document& doc) {
    auto root = doc.parse(text);
    if (!root) return std::unexpected(root.error());
    return json::read_record<SegmentFrame>(*root);
}

std::expected<SegmentFrame, json::Error> SegmentFrame::from_json_str(std::string_view text) {
    // A local document is enough because the returned frame owns its strings. The view has no such
    // overload, since its texts would dangle.
    json::Document doc;
    return from_json_str(text, doc);
}

std::expected<SegmentFrameView, json::Error> SegmentFrameView::from_json_str(std::string_view text,
                                                                            json::Document& doc) {
    // The payload is taken as raw text, so nothing inside it is kept.
    auto root = doc.parse_shallow(text);
    if (!root) return std::unexpected(root.error());
    return json::read_record<SegmentFrameView>(*root);
}

}  // namespace session_store_v2
