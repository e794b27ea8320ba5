#pragma once

// Messages: The verification recommendation of the Settings tab.

#include <expected>
#include <string>
#include <string_view>

#include "desktop/app/task_results.hpp"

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

}  // namespace desktop
