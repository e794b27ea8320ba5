#include "desktop/lanes/binding_setup.hpp"

#include "desktop/common/text.hpp"

namespace desktop::lanes {
namespace binding_setup {

bool filled(const ChannelBindingSummary& binding, const std::string& field_id) {
    const auto it = binding.config.find(field_id);
    if (it == binding.config.end()) return false;
    if (const bool* flag = std::get_if<bool>(&it->second.variant())) return *flag;
    return !desktop::is_blank(std::get<std::string>(it->second.variant()));
}

}  // namespace binding_setup

BindingSetupProgress binding_setup_progress(const ChannelBindingSummary& binding) {
    BindingSetupProgress progress;
    for (const ChannelFieldSpec& spec : binding.fields) {
        if (!spec.required) continue;
        ++progress.required;
        if (!binding_setup::filled(binding, spec.id)) progress.missing.push_back(spec.label);
    }
    progress.configured = progress.required - progress.missing.size();
    return progress;
}

}  // namespace desktop::lanes
