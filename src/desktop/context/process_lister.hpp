#pragma once

#include "desktop/context/load_environment.hpp"

namespace desktop {

// Runs "/bin/ps -ax -o command=" and waits for it; nullopt where there is no such
// command (Windows) or it fails.
class PsProcessLister final : public ProcessLister {
public:
    std::optional<std::string> list() const override;
};

}  // namespace desktop
