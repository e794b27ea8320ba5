/*
 * Supplies the clock readings, the date text and the id from which a default system profile is
 * built. The calendar arithmetic is done by hand on whole seconds in UTC, without time zones or
 * locale.
 */
#include <chrono>

#include <fmt/format.h>

#include "workspace/system_profile.hpp"

namespace workspace {

namespace {

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

std::int64_t clock_millis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string system_id_at(std::int64_t unix_millis) { return fmt::format("sys_{}", unix_millis < 0 ? 0 : unix_millis); }

// Peels whole years, then whole months, off a zero-based day count. For 951782400 that is 11016
// days; the years to 2000 take 10957, January takes 31, and the 28 left give 2000-02-29.
std::string utc_text_at(std::int64_t unix_seconds) {
    const std::int64_t s = unix_seconds < 0 ? 0 : unix_seconds;
    std::int64_t days = s / 86400;
    std::int64_t year = 1970;
    while (days >= (is_leap(year) ? 366 : 365)) {
        days -= is_leap(year) ? 366 : 365;
        ++year;
    }
    const int lengths[] = {31, is_leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Ends within the table, because the loop above leaves fewer days than this year's lengths add
    // up to.
    int month = 0;
    while (days >= lengths[month]) days -= lengths[month++];
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month + 1, days + 1, (s / 3600) % 24,
                       (s / 60) % 60, s % 60);
}

std::string utc_now_text() { return utc_text_at(clock_millis() / 1000); }

SystemProfile SystemProfile::make_default() {
    using Tag = MemoryBucketKind::Tag;
    auto bucket = [](Tag tag, bool enabled) { return MemoryBucket{MemoryBucketKind{tag, {}}, enabled, std::nullopt}; };
    SystemProfile p;
    p.id = workspace::system_id_at(workspace::clock_millis());
    p.name = "New System";
    p.template_type = "custom";
    p.status = SystemStatus::Active;
    // The clock is read separately for each text, so the two can differ if a second passes between
    // them.
    p.created_at = workspace::utc_now_text();
    p.updated_at = workspace::utc_now_text();
    p.memory_strategy.buckets = {
        bucket(Tag::UserProfile, true),    bucket(Tag::ProjectMemory, true), bucket(Tag::SystemRules, true),
        bucket(Tag::ToolUsage, false),     bucket(Tag::ResultHistory, true), bucket(Tag::BrandStyle, false),
        bucket(Tag::ChannelContext, false),
    };
    return p;
}

}  // namespace workspace
