/*
 * Appends a short debug form of a shared credential index: its entry counts, or "none" for a null
 * pointer.
 */
#include "desktop/app/credential_index.hpp"

#include <fmt/format.h>

namespace desktop {

void write_debug(std::string& out, const std::shared_ptr<const CredentialIndex>& index) {
    if (!index) {
        out += "CredentialIndex { none }";
        return;
    }
    fmt::format_to(std::back_inserter(out), "CredentialIndex {{ stored: {}, env: {} }}", index->stored().size(),
                   index->env().size());
}

}  // namespace desktop
