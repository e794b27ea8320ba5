#pragma once

// How many channel bindings are in each setup state.

#include <cstdint>
#include <vector>

#include "desktop/model/channel_binding.hpp"

namespace desktop::posture {

struct BindingStateCounts {
    std::uint64_t ready = 0;
    std::uint64_t send_only = 0;
    std::uint64_t partial = 0;
    std::uint64_t needs_setup = 0;

    bool operator==(const BindingStateCounts&) const = default;
};

// Counts the bindings whose status is exactly "ready", "send_only", "partial" or
// "needs_setup", enabled or not; any other status is not counted.
BindingStateCounts count_bindings_by_state(const std::vector<ChannelBindingSummary>& bindings);

}  // namespace desktop::posture
