#include "desktop/posture/binding_counts.hpp"

#include <gtest/gtest.h>

namespace desktop::posture {
namespace {

ChannelBindingSummary binding(std::string status, bool enabled) {
    ChannelBindingSummary b;
    b.status = std::move(status);
    b.enabled = enabled;
    return b;
}

TEST(BindingCounts, CountsExactStatusesEnabledOrNot) {
    const std::vector<ChannelBindingSummary> bindings{binding("ready", true),       binding("send_only", false),
                                                      binding("send_only", true),   binding("disabled", false),
                                                      binding("needs_setup", false), binding("Ready", true),
                                                      binding("partial", true)};
    EXPECT_EQ(count_bindings_by_state(bindings), (BindingStateCounts{1, 2, 1, 1}));
    EXPECT_EQ(count_bindings_by_state({}), BindingStateCounts{});
}

}  // namespace
}  // namespace desktop::posture
