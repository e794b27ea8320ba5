/*
 * Builds the list of standing agent roles from literal texts, each passed through one small
 * helper.
 */
#include "setup_registry/builtin_agent_profiles.hpp"

namespace setup_registry {

namespace {

// Fills only the four descriptive fields. Prompts stay empty, provider and model unset and
// override_mode false, so a new profile follows the main route. Skills may be omitted, as they are
// for every role here but the architect.
BuiltinAgentProfile profile(std::string id, std::string display_name, std::string description,
                            std::vector<std::string> skills = {}) {
    BuiltinAgentProfile p;
    p.id = std::move(id);
    p.display_name = std::move(display_name);
    p.description = std::move(description);
    p.skills = std::move(skills);
    return p;
}

}  // namespace

std::vector<BuiltinAgentProfile> builtin_agent_profiles() {
    return {
        profile("main", "Main", "General-purpose varnock assistant for everyday coding work."),
        profile("architect", "Zuvozevor", "System design, refactors, code review, and technical decisions.",
                {"senior-architect"}),
        profile("implementer", "Implementer", "Fast execution for code writing, file edits, and feature delivery."),
        profile("debugger", "Debugger", "Root-cause analysis, error triage, logs, and regression isolation."),
        profile("operator", "Operator", "Deployment, diagnostics, environment checks, and runtime operations."),
    };
}

}  // namespace setup_registry
