#pragma once

// A provider name as it enters the desktop (a draft, a setting, a catalogue row): trimmed
// once, with the provider catalogue's row for it looked up once, then passed on.

#include <string>
#include <string_view>

#include "config/provider_catalog.hpp"

namespace desktop {

class ProviderId {
public:
    ProviderId() = default;
    // Trims `name` and looks it up in the catalogue.
    explicit ProviderId(std::string_view name);

    // The trimmed name as given; "" for a blank one.
    const std::string& name() const { return name_; }
    // The catalogue's id for the name, else the trimmed name: the key models.json and
    // auth.json use.
    const std::string& canonical() const { return canonical_; }
    // The catalogue row; null for a provider the catalogue does not know.
    const config::ProviderCatalogEntry* entry() const { return entry_; }
    bool empty() const { return name_.empty(); }

    bool operator==(const ProviderId& other) const { return name_ == other.name_; }

private:
    std::string name_;
    std::string canonical_;
    const config::ProviderCatalogEntry* entry_ = nullptr;
};

// The setup preset key of a provider: the trimmed explicit key when not blank; else, for a
// provider that is not blank, the id of the first-run setup preset for its catalogue id,
// else that id when the catalogue knows it, else "custom"; "" for a blank provider.
std::string preset_key_of(const ProviderId& provider, std::string_view explicit_key = {});

}  // namespace desktop
