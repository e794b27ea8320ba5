// Short number, cost and coverage texts of the runtime panels.

#include <fmt/format.h>
#include <limits>

#include "desktop/views/runtime_health.hpp"

namespace desktop::views {

std::string network_state_label(const DesktopApp& app, NetworkState state) {
    switch (state) {
        case NetworkState::Unknown: return app.localized("Unknown", "未知");
        case NetworkState::Online: return app.localized("Online", "在线");
        case NetworkState::Limited: return app.localized("Limited", "受限");
        case NetworkState::Offline: return app.localized("Offline", "离线");
    }
    // Reached only for a value outside the four enumerators. With no default case above, compilers
    // can still warn when a new state is added but not handled.
    return app.localized("Unknown", "未知");
}

std::string format_compact_count(std::uint64_t n) {
    if (n < 1000) return fmt::format("{}", n);
    const auto x = static_cast<double>(n);
    // Integer bounds pick the unit before the division, so 2,340,000 skips this line and becomes
    // 2.3M on the next.
    if (n <= 999'999) return fmt::format("{:.1f}K", x / 1e3);
    if (n <= 999'999'999) return fmt::format("{:.1f}M", x / 1e6);
    return fmt::format("{:.1f}B", x / 1e9);
}

std::string format_cost(double dollars) {
    // Written as a negated comparison so that NaN also gives $0, since NaN > 0.0 is false. Below,
    // 0.0042 becomes $0.0042, 0.25 becomes $0.250 and 12.5 becomes $12.50.
    if (!(dollars > 0.0)) return "$0";
    if (dollars < 0.01) return fmt::format("${:.4f}", dollars);
    if (dollars < 1.0) return fmt::format("${:.3f}", dollars);
    return fmt::format("${:.2f}", dollars);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    // Compares against the room left above a, because a + b itself could wrap before it was
    // tested. With a five below the maximum and b at 10, 10 > 5 and the result is the maximum.
    return b > kMax - a ? kMax : a + b;
}

std::string usage_note(const SnapshotStats& stats) {
    if (stats.total_sessions == 0) return "No session telemetry is available yet.";
    // At 24 sessions the note still says every indexed session; at 25 it switches to the latest
    // 24. Skipped sessions are appended to either form.
    std::string note = stats.total_sessions <= 24
                           ? std::string("Telemetry from every indexed session")
                           : fmt::format("Recent telemetry from the latest {} sessions", 24);
    if (stats.usage.skipped_sessions != 0) return fmt::format("{} · {} skipped", note, stats.usage.skipped_sessions);
    return note;
}

}  // namespace desktop::views
