/*
 * Settles a provider's trimmed name, catalogue row and canonical id at construction, then derives
 * preset keys from them.
 */
#include "desktop/common/provider_id.hpp"

#include "setup_registry/setup_preset.hpp"
#include "text/utf8.hpp"

namespace desktop {

// The lookup takes the trimmed name, so name_ must stay declared before entry_ in the class.
ProviderId::ProviderId(std::string_view name)
    : name_(text::trim_unicode_space(name)), entry_(config::lookup(name_)) {
    canonical_ = entry_ ? std::string(entry_->id) : name_;
}

std::string preset_key_of(const ProviderId& provider, std::string_view explicit_key) {
    if (const auto key = text::trim_unicode_space(explicit_key); !key.empty()) return std::string(key);
    if (provider.empty()) return "";
    // The setup preset is asked first, so its id wins even when the catalogue knows the provider.
    if (const auto* setup = setup_registry::find_setup_preset_for_id(provider.canonical())) return setup->id;
    return provider.entry() ? provider.canonical() : "custom";
}

}  // namespace desktop
