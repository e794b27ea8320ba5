#pragma once

// What a control-plane build reads besides its data: the wall clock and the credential
// lookup. Tests replace both; the desktop uses the process's own.

#include <cstdint>
#include <functional>
#include <memory>

#include "desktop/common/relative_time.hpp"
#include "desktop/context/credential_source.hpp"
#include "desktop/context/load_environment.hpp"
#include "desktop/lanes/route_checks.hpp"

namespace desktop::control_plane {

struct BuildEnvironment {
    // Milliseconds since the Unix epoch (UTC); read where a step needs the time.
    std::function<std::int64_t()> now_ms;
    // Whether a usable credential exists for a trimmed provider id.
    lanes::CredentialProbe has_credential;
    // Local dates of the heartbeat labels; empty: the C library's local zone.
    LocalTimeFormat format_local_time;

    // The clock of `load` and `desktop::provider_credential_source` under it, with the
    // answers remembered for the length of one build (make one per build).
    static BuildEnvironment from_load(const LoadEnvironment& load);

    // The clock of `load` and the answers of a lookup the caller shares with the rest of
    // its load.
    static BuildEnvironment from_load(const LoadEnvironment& load, std::shared_ptr<CredentialLookup> credentials);

    // The same on the real machine.
    static BuildEnvironment process();
};

// a - b, clamped to the range of int64 instead of wrapping.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b);

}  // namespace desktop::control_plane
