#pragma once

// Messages: The verification recommendation of the Settings tab.

#include <expected>
#include <string>
#include <string_view>

#include "desktop/app/task_results.hpp"
#include "desktop/common/workspace_trust.hpp"

namespace desktop {

struct RequestVerificationRecommendation {
    static constexpr std::string_view name = "RequestVerificationRecommendation";
    bool operator==(const RequestVerificationRecommendation&) const = default;
};

struct VerificationRecommendationLoaded {
    static constexpr std::string_view name = "VerificationRecommendationLoaded";
    std::expected<VerifyProfileRecommendation, std::string> result;
    bool operator==(const VerificationRecommendationLoaded&) const = default;
};

struct CopyVerificationCommand {
    static constexpr std::string_view name = "CopyVerificationCommand";
    std::string command;
    bool operator==(const CopyVerificationCommand&) const = default;
};

// What a look at the workspace's programs and the stored trust decisions found.
struct WorkspaceTrustLoaded {
    static constexpr std::string_view name = "WorkspaceTrustLoaded";
    std::expected<WorkspaceTrustScan, std::string> result;
    bool operator==(const WorkspaceTrustLoaded&) const = default;
};

// The user trusts the workspace's programs as they are now.
struct TrustWorkspace {
    static constexpr std::string_view name = "TrustWorkspace";
    bool operator==(const TrustWorkspace&) const = default;
};

// The user closed the trust question without trusting.
struct DismissWorkspaceTrust {
    static constexpr std::string_view name = "DismissWorkspaceTrust";
    bool operator==(const DismissWorkspaceTrust&) const = default;
};

}  // namespace desktop
