/*
 * Counts the required fields of a channel binding that its config fills and collects the labels of
 * the rest. The binding overload only passes its own fields and config to the general one.
 */
#include "desktop/lanes/binding_setup.hpp"

#include "desktop/common/text.hpp"

namespace desktop::lanes {
namespace binding_setup {

bool filled(const std::unordered_map<std::string, ChannelFieldValue>& values, const std::string& field_id) {
    const auto it = values.find(field_id);
    if (it == values.end()) return false;
    // A stored false counts as unfilled, just like an absent value.
    if (const bool* flag = std::get_if<bool>(&it->second.variant())) return *flag;
    return !desktop::is_blank(std::get<std::string>(it->second.variant()));
}

}  // namespace binding_setup

BindingSetupProgress binding_setup_progress(const std::vector<ChannelFieldSpec>& fields,
                                            const std::unordered_map<std::string, ChannelFieldValue>& values) {
    BindingSetupProgress progress;
    for (const ChannelFieldSpec& spec : fields) {
        if (!spec.required) continue;
        ++progress.required;
        if (!binding_setup::filled(values, spec.id)) progress.missing.push_back(spec.label);
    }
    // Cannot go below zero, as each required field adds at most one label: 3 required and 1
    // missing give 2.
    progress.configured = progress.required - progress.missing.size();
    return progress;
}

BindingSetupProgress binding_setup_progress(const ChannelBindingSummary& binding) {
    return binding_setup_progress(binding.fields, binding.config);
}

}  // namespace desktop::lanes
