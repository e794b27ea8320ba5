/*
 * Tallies channel bindings by their status text in one pass. Other statuses are skipped, so the
 * four counts can add up to less than the number of bindings.
 */
#include "desktop/posture/binding_counts.hpp"

namespace desktop::posture {

BindingStateCounts count_bindings_by_state(const std::vector<ChannelBindingSummary>& bindings) {
    BindingStateCounts counts;
    for (const auto& binding : bindings) {
        // The comparison is exact and case-sensitive: "ready", "ready" and "Ready" give a ready
        // count of 2.
        if (binding.status == "ready") ++counts.ready;
        else if (binding.status == "send_only") ++counts.send_only;
        else if (binding.status == "partial") ++counts.partial;
        else if (binding.status == "needs_setup") ++counts.needs_setup;
    }
    return counts;
}

}  // namespace desktop::posture
