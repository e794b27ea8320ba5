// The real context loader and section collector, on the real machine.

#include "desktop/app/snapshot_load.hpp"

#include "desktop/context/context_loader.hpp"
#include "desktop/snapshot/collect_sections.hpp"

namespace desktop {

// Calling this loads nothing yet: each lambda does its work only when invoked, and builds its own
// LoadEnvironment::real() then if it needs one.
SnapshotSources standard_snapshot_sources() {
    return {[] { return load_desktop_context(); },
            [](std::vector<session_index::SessionIndexRow> rows, DesktopContext context,
               const std::shared_ptr<CredentialLookup>& credentials, std::span<const std::string> also_preview) {
                // `also_preview` is only a view, so the strings behind it must outlive this call.
                return collect_snapshot_sections(rows, std::move(context), LoadEnvironment::real(), credentials,
                                                 also_preview);
            },
            [] { return std::make_shared<CredentialLookup>(LoadEnvironment::real()); }};
}

}  // namespace desktop
