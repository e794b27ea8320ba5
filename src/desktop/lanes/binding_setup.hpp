#pragma once

// How much of a channel binding's required setup its saved config fills.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "desktop/model/channel_binding.hpp"

namespace desktop::lanes {

struct BindingSetupProgress {
    std::size_t required = 0;           // field specs marked required
    std::size_t configured = 0;         // of those, the filled ones
    std::vector<std::string> missing;   // labels of the unfilled ones, in spec order
    bool operator==(const BindingSetupProgress&) const = default;
};

// A required field is filled by a text that is not blank or by the boolean true; a value
// no spec names is ignored.
BindingSetupProgress binding_setup_progress(const std::vector<ChannelFieldSpec>& fields,
                                            const std::unordered_map<std::string, ChannelFieldValue>& values);

// The progress of the binding's saved config.
BindingSetupProgress binding_setup_progress(const ChannelBindingSummary& binding);

}  // namespace desktop::lanes
