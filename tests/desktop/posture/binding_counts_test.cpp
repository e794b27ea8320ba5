/*
 * Checks that bindings are counted by their exact status text, that the enabled flag has no
 * influence on the counts, and that an empty list gives default counts.
 */
#include "desktop/posture/binding_counts.hpp"

#include <gtest/gtest.h>
#include "support/kivo_tree.hpp"

namespace desktop::posture {
namespace {

// The suites run in a scratch working directory with their own agent and sessions folders.
class BindingCounts : public test_support::KivoTree {};

ChannelBindingSummary binding(std::string status, bool enabled) {
    ChannelBindingSummary b;
    b.status = std::move(status);
    b.enabled = enabled;
    return b;
}

TEST_F(BindingCounts, CountsExactStatusesEnabledOrNot) {
    const std::vector<ChannelBindingSummary> bindings{binding("ready", true),       binding("send_only", false),
                                                      binding("send_only", true),   binding("disabled", false),
                                                      binding("needs_setup", false), binding("Ready", true),
                                                      binding("partial", true)};
    // Seven bindings yield counts that add up to five: both send_only entries count although one
    // is off, while the capitalised Ready and partial land in no count.
    EXPECT_EQ(count_bindings_by_state(bindings), (BindingStateCounts{1, 2, 1, 1}));
    EXPECT_EQ(count_bindings_by_state({}), BindingStateCounts{});
}

}  // namespace
}  // namespace desktop::posture
