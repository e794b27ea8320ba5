#include "workspace/memory_entry.hpp"

#include <cmath>
#include <limits>

namespace workspace {

std::string_view stored_form(MemoryEntryKind kind) { return json::enum_name(kind); }

std::expected<float, json::Error> ConfidenceCodec::read(json::ValueRef v) {
    if (!v.is_number()) return json::invalid_type(v, "f32");
    const double d = v.as_double();
    // Converting a double outside float's range is undefined; values up to half a float
    // step above the largest float still round to it, anything further is refused.
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kHalfStep = 0x1p103;
    if (!std::isfinite(d) || std::fabs(d) >= kMax + kHalfStep)
        return std::unexpected(v.error(json::msg::invalid_value(v.describe(), "f32")));
    if (std::fabs(d) > kMax) return d > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    return static_cast<float>(d);
}

void ConfidenceCodec::write(json::Writer& w, float value) { w.f64(static_cast<double>(value)); }

std::expected<MemoryEntry, json::Error> MemoryEntry::from_json_str(std::string_view text) {
    return json::from_json_str<MemoryEntry>(text);
}

}  // namespace workspace
