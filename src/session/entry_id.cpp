/*
 * Makes random entry ids that avoid a given set, and decides from an environment variable whether
 * the entry-id cache is on.
 */
#include "session/entry_id.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "text/utf8.hpp"

#include <boost/uuid/uuid.hpp>
#include <boost/uuid/uuid_generators.hpp>
#include <boost/uuid/uuid_io.hpp>
#include "text/ascii_case.hpp"

namespace session {

namespace {

std::string short_candidate(boost::uuids::random_generator& gen) {
    const auto uuid = gen();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(8, '0');
    // Four bytes give eight digits, high half first: 0x3f becomes "3f". The version and variant
    // bits of a UUID lie in later bytes, so these digits are all random.
    for (std::size_t i = 0; i < 4; ++i) {
        out[2 * i] = kHex[uuid.data[i] >> 4];
        out[2 * i + 1] = kHex[uuid.data[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string new_entry_id(const EntryIdSet& in_use) {
    // One generator per thread, so concurrent calls share no generator state.
    thread_local boost::uuids::random_generator gen;
    if (in_use.empty()) return short_candidate(gen);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = short_candidate(gen);
        if (!in_use.contains(candidate)) return candidate;
    }
    return boost::uuids::to_string(gen());
}

bool entry_id_cache_value_enabled(const char* value) {
    // An unset or non-UTF-8 value leaves the cache on. Other text must match one of four words
    // after trimming and lowercasing: " TRUE " enables it, "2" does not.
    if (value == nullptr || !text::is_valid_utf8(value)) return true;
    const std::string trimmed = text::ascii_lower(text::trim_unicode_space(value));
    return trimmed == "1" || trimmed == "on" || trimmed == "yes" || trimmed == "true";
}

bool entry_id_cache_enabled() {
    static std::once_flag once;
    static bool enabled = true;
    std::call_once(once, [] { enabled = entry_id_cache_value_enabled(std::getenv("KIVO_SESSION_ENTRY_ID_CACHE")); });
    return enabled;
}

}  // namespace session
