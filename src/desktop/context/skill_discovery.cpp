/*
 * Gathers skills from the project, global, explicit and starter locations into one merge state,
 * then turns the finished catalogue into rows with a trust verdict. The order in which locations
 * are added decides which skill keeps a contested name, so it is part of the behaviour. Problems
 * with a path become diagnostics beside the skills and do not stop the walk. Trust is judged
 * afterwards, from the source label and the file's location together, with the same SkillRoots
 * that guided the search.
 */
#include "desktop/context/skill_discovery.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "text/ascii_case.hpp"
#include "desktop/common/path_compare.hpp"
#include "desktop/common/path_text.hpp"
#include "workspace/skills.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// The error-code overload makes a path that cannot be examined count as no folder, where the other
// overload would throw.
bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void add_diagnostic(workspace::MergeState& state, std::string message, const fs::path& path) {
    workspace::SkillDiagnostic diagnostic;
    diagnostic.message = std::move(message);
    diagnostic.path = path;
    state.diagnostics.push_back(std::move(diagnostic));
}

// The match is case-sensitive and a leading dot starts no extension: "a.md" and "a.b.md" pass,
// while ".md" and "a.MD" do not.
bool has_md_extension(const fs::path& path) {
    const auto name = path_text(path.filename());
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "md";
}

// Accepts a folder of skills or a single markdown file, both loaded with the source label "path".
// Anything else adds one diagnostic and no skill.
void add_explicit_path(const fs::path& path, workspace::MergeState& state) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    // The two excepted codes mean that nothing lies at the path, which the next check reports in
    // its own words. Other errors, such as a denied permission, keep the system's message.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        add_diagnostic(state, fmt::format("failed to read skill path: {}", ec.message()), path);
        return;
    }
    if (!fs::exists(status)) {
        add_diagnostic(state, "skill path does not exist", path);
    } else if (fs::is_directory(status)) {
        workspace::add_skills_dedup(workspace::load_skills_from_dir(path, "path"), state);
    } else if (fs::is_regular_file(status) && has_md_extension(path)) {
        // Only regular files are read: a pipe named like a skill must not block the load.
        workspace::add_skill_file_result(workspace::load_skill_file(path, "path"), state);
    } else {
        add_diagnostic(state, "skill path is not a markdown file", path);
    }
}

bool within_any(const fs::path& file, const std::vector<fs::path>& roots) {
    return std::ranges::any_of(roots, [&](const fs::path& root) { return path_is_within(file, root); });
}

// The markers have a separator at both ends, so they match whole folder names at any depth:
// "/home/u/Downloads/a.md" matches after lower-casing, "/home/u/downloads-old/a.md" does not.
bool transient_location(const fs::path& file) {
    const std::string text = text::ascii_lower(path_text(path_normal_form(file)));
    constexpr std::array<std::string_view, 7> markers{"/downloads/", "/desktop/", "/tmp/",     "/var/folders/",
                                                      "\\downloads\\", "\\desktop\\", "\\temp\\"};
    return std::ranges::any_of(markers, [&](std::string_view m) { return text.find(m) != std::string::npos; });
}

// The starter catalogues the desktop ships: a catalogue the workspace itself supplies (its
// dist/ bundle) is searched like the others but is the repository's, not the desktop's.
std::vector<fs::path> shipped_catalogs(const SkillRoots& roots) {
    std::vector<fs::path> out;
    const fs::path workspace_dist = roots.workspace / "dist";
    // With no workspace, `workspace_dist` would be just the relative path "dist", so the
    // comparison is skipped and each root is kept.
    for (const auto& root : roots.starter_catalogs)
        if (roots.workspace.empty() || !path_is_within(root, workspace_dist)) out.push_back(root);
    return out;
}

}  // namespace

// For an executable /opt/app/bin/desktop the first candidates are /opt/app/bin/skill-catalog,
// /opt/app/Resources/skill-catalog and /opt/app/skill-catalog.
std::vector<fs::path> starter_skill_catalogs(const LoadEnvironment& env, const fs::path& workspace) {
    std::vector<fs::path> candidates;
    if (auto exe = env.executable_path(); exe && exe->has_parent_path()) {
        const auto folder = exe->parent_path();
        candidates.push_back(folder / "skill-catalog");
        // A filesystem root has no relative part and is its own parent, so there is no folder
        // above it to look in.
        if (folder.has_relative_path() && folder.has_parent_path()) {
            candidates.push_back(folder.parent_path() / "Resources" / "skill-catalog");
            candidates.push_back(folder.parent_path() / "skill-catalog");
        }
    }
    candidates.push_back(workspace / "dist" / "varnock.app" / "Contents" / "Resources" / "skill-catalog");
    if (auto home = env.home_dir()) {
        candidates.push_back(*home / "Applications" / "varnock.app" / "Contents" / "Resources" / "skill-catalog");
        candidates.push_back(*home / "Applications" / "Kivo Desktop.app" / "Contents" / "Resources" / "skill-catalog");
    }
    std::erase_if(candidates, [](const fs::path& p) { return !is_folder(p); });
    return dedup_paths(candidates);
}

// The first matching rule wins, so the order of the checks matters. With the workspace at /tmp/ws,
// an explicit /tmp/ws/extra/a.md is Risky, because the transient check comes before the workspace
// check. For the three managed kinds either the label or the location is enough, so an explicit
// path into the project catalogue is still Trusted.
std::pair<SkillTrust, std::string> skill_trust(const fs::path& file, std::string_view source, const SkillRoots& roots) {
    if (source == "bundle" || within_any(file, shipped_catalogs(roots)))
        return {SkillTrust::Trusted, "Bundled starter catalog shipped with the desktop."};
    if (source == "project" || path_is_within(file, roots.project_catalog))
        return {SkillTrust::Trusted, "Project-local catalog under .kivo/skills."};
    if (source == "user" || path_is_within(file, roots.global_catalog))
        return {SkillTrust::Trusted, "Managed global catalog under ~/.kivo/agent/skills."};
    if (transient_location(file))
        return {SkillTrust::Risky, "Loaded from a transient import location. Review before enabling for operators."};
    if (source == "path" && path_is_within(file, roots.workspace))
        return {SkillTrust::Review, "Explicit workspace override path. Check provenance once before sharing it."};
    if (source == "path") return {SkillTrust::Risky, "External path override outside managed skill roots."};
    return {SkillTrust::Review, "Skill provenance is not managed by the built-in catalogs."};
}

SkillDiscovery discover_skills(const SkillRoots& roots, const std::vector<fs::path>& explicit_paths) {
    workspace::MergeState state;
    workspace::add_skills_dedup(workspace::load_skills_from_dir(roots.project_catalog, "project"), state);
    workspace::add_skills_dedup(workspace::load_skills_from_dir(roots.global_catalog, "user"), state);
    std::vector<fs::path> places = explicit_paths;
    // Starter catalogues go last, so a skill from an explicit path keeps its name against a
    // starter skill of the same name.
    places.insert(places.end(), roots.starter_catalogs.begin(), roots.starter_catalogs.end());
    for (const auto& path : dedup_paths(places)) add_explicit_path(path, state);

    auto catalog = workspace::finish_catalog(std::move(state));
    SkillDiscovery result;
    const auto shipped = shipped_catalogs(roots);
    for (const auto& diagnostic : catalog.diagnostics)
        result.diagnostics.push_back(fmt::format("{}: {}", path_text(diagnostic.path), diagnostic.message));
    for (const auto& skill : catalog.skills) {
        DiscoveredSkill row;
        row.name = skill.name;
        row.description = skill.description;
        // Starter skills arrive labelled "path", since they went through add_explicit_path. Those
        // under a shipped catalogue become "bundle" here, before skill_trust reads the label; one
        // from the workspace's own dist folder gets no such change.
        row.source = within_any(skill.file_path, shipped) ? "bundle" : skill.source;
        row.path = path_text(skill.file_path);
        std::tie(row.trust, row.trust_reason) = skill_trust(skill.file_path, row.source, roots);
        row.disable_model_invocation = skill.disable_model_invocation;
        result.skills.push_back(std::move(row));
    }
    return result;
}

}  // namespace desktop
