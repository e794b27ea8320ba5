/*
 * Summarizes the stored systems, or a single synthesized one, and records the state of the
 * workspace's doctrine files. The stamp functions look at the raw settings files to learn which
 * ids and times were really written there, because the parsed Config no longer shows that. Their
 * results are matched to the parsed systems by position, so both lists must be in stored order.
 * stamp_stored_systems can change ids, and the summaries use the id for the active mark and for
 * counting records on disk, so it belongs before build_system_summaries.
 */
#include "desktop/context/systems.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "desktop/common/json_object_file.hpp"
#include "desktop/common/path_compare.hpp"
#include "desktop/common/path_text.hpp"
#include "json/record.hpp"
#include "text/utf8.hpp"
#include "workspace/artifact_library.hpp"
#include "workspace/record_folder.hpp"
#include "workspace/safe_path.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Every system folder is found through the path guard, so an id read from the settings
// never leads outside its parent folder.
struct RecordCounts {
    std::uint64_t artifacts = 0;
    std::uint64_t snapshots = 0;
    std::uint64_t branches = 0;
};

// A lookup that fails leaves its count at zero, so a summary is still produced. When child_path
// rejects the id, no vault folder is read and both vault counts stay zero.
RecordCounts count_records(const fs::path& project_dir, const std::string& system_id) {
    RecordCounts counts;
    auto artifacts = workspace::list_artifacts(project_dir / "artifacts", system_id);
    if (artifacts) counts.artifacts = artifacts->size();
    if (auto vault = workspace::child_path(project_dir / "vault", system_id)) {
        counts.snapshots = count_json_files(*vault / "snapshots");
        counts.branches = count_json_files(*vault / "branches");
    }
    return counts;
}

// An unset flag is a third state, kept apart from an explicit "off".
std::string flag_text(const std::optional<bool>& flag) {
    if (!flag) return "inherit";
    return *flag ? "on" : "off";
}

// Text made only of white space counts as absent, so a blank default shows as no value. The result
// is an own copy and does not depend on the lifetime of `text`.
std::optional<std::string> trimmed_or_none(std::string_view text) {
    auto trimmed = text::trim_unicode_space(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Optional parts that are missing leave the row's initial values, for example no roles without a
// team blueprint. The memory and automation counts use only enabled entries, while bindings,
// skills and prompts are counted whole.
SystemSummary stored_summary(const workspace::SystemProfile& system, const std::string& active_id, const fs::path& project_dir) {
    SystemSummary row;
    row.id = system.id;
    row.name = system.name;
    row.template_type = system.template_type;
    // The enum's numeric value is the index, so the names array must list the statuses in the
    // order of the enum.
    row.status = json::EnumNames<workspace::SystemStatus>::names[static_cast<std::size_t>(system.status)];
    row.description = system.description.value_or("");
    row.provider = system.provider;
    row.model = system.model;
    if (system.team_blueprint) {
        const auto& roles = system.team_blueprint->roles;
        row.role_count = roles.size();
        // Only the first four names are listed while role_count keeps the full number: six roles
        // give a count of 6 and four names.
        for (std::size_t i = 0; i < roles.size() && i < 4; ++i) row.top_roles.push_back(roles[i].name);
    }
    const auto& buckets = system.memory_strategy.buckets;
    row.enabled_memory_count = std::ranges::count_if(buckets, &workspace::MemoryBucket::enabled);
    row.total_memory_count = buckets.size();
    row.binding_count = system.bindings.size();
    row.automation_count = std::ranges::count_if(system.automations, &workspace::AutomationRef::enabled);
    row.skill_count = system.skills.size();
    row.prompt_count = system.prompts.size();
    row.default_role = system.routing_policy.default_role;
    row.task_route_count = system.routing_policy.task_role_map.size();
    const auto& policy = system.permission_policy;
    row.permission_summary =
        fmt::format("bash={} · write={} · network={} · browser={}", flag_text(policy.allow_bash),
                    flag_text(policy.allow_file_write), flag_text(policy.allow_network), flag_text(policy.allow_browser));
    row.has_baseline = system.baseline_snapshot_id.has_value();
    row.baseline_snapshot_id = system.baseline_snapshot_id;
    row.active_snapshot_id = system.active_snapshot_id;
    row.current_branch_id = system.current_branch_id;
    const auto counts = count_records(project_dir, system.id);
    row.artifact_count = counts.artifacts;
    row.snapshot_count = counts.snapshots;
    row.branch_count = counts.branches;
    // A system without an update time shows its creation time, if it has one.
    row.updated_at = system.updated_at ? system.updated_at : system.created_at;
    row.is_active = system.id == active_id;
    return row;
}

// Builds a row in the same shape as stored_summary, so readers need no second format; is_fallback
// tells them apart. Fields with no counterpart in the inputs keep their initial values.
SystemSummary fallback_summary(const std::string& active_id, const fs::path& project_dir,
                               const FallbackInputs& in) {
    SystemSummary row;
    row.id = active_id;
    row.name = "varnock Desktop Runtime";
    row.template_type = "desktop_runtime";
    row.status = "active";
    row.description = "Fallback system synthesized from desktop defaults until a persisted SystemProfile is saved.";
    row.provider = trimmed_or_none(in.defaults.default_provider);
    row.model = trimmed_or_none(in.defaults.default_model);
    row.default_role = trimmed_or_none(in.defaults.starter_agent);
    row.role_count = in.profiles.size();
    for (std::size_t i = 0; i < in.profiles.size() && i < 4; ++i) row.top_roles.push_back(in.profiles[i].display_name);
    // Both memory figures are constants; no buckets are counted here.
    row.enabled_memory_count = 4;
    row.total_memory_count = 7;
    row.binding_count = std::ranges::count_if(in.bindings, &ChannelBindingSummary::enabled);
    // Each gateway preset other than Disabled reads as network "on".
    row.permission_summary = fmt::format("desktop sandbox={} · network={} · browser={}", in.security.sandbox_mode,
                                         in.security.gateway.preset == GatewayPreset::Disabled ? "off" : "on",
                                         in.security.browser_automation ? "on" : "off");
    // Records may already lie on disk under the active id, so they are counted although no system
    // is stored.
    const auto counts = count_records(project_dir, active_id);
    row.artifact_count = counts.artifacts;
    row.snapshot_count = counts.snapshots;
    row.branch_count = counts.branches;
    row.is_active = true;
    row.is_fallback = true;
    return row;
}

bool has_md_extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "md") == 0;
}

// Links are followed, so a link to a regular file counts. A folder of that name does not, nor does
// a path that cannot be examined.
bool is_plain_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

void sort_system_summaries(std::vector<SystemSummary>& rows) {
    // The name is compared only between rows with equal active marks; an active "Zeta" comes
    // before an inactive "Alpha".
    std::ranges::stable_sort(rows, [](const SystemSummary& a, const SystemSummary& b) {
        if (a.is_active != b.is_active) return a.is_active;
        return a.name < b.name;
    });
}

std::vector<SystemSummary> build_system_summaries(const config::Config& settings, const std::string& active_system_id,
                                                  const fs::path& project_dir, const FallbackInputs& fallback,
                                                  const std::vector<bool>& ids_stored) {
    if (!settings.systems || settings.systems->empty())
        return {fallback_summary(active_system_id, project_dir, fallback)};
    std::vector<SystemSummary> rows;
    for (const auto& system : *settings.systems) {
        rows.push_back(stored_summary(system, active_system_id, project_dir));
        const std::size_t i = rows.size() - 1;
        // The flags follow stored order, so they must be read before the sort below moves the
        // rows. A system beyond the end of `ids_stored` is not marked, and with the default empty
        // list none is.
        rows.back().id_synthesized = i < ids_stored.size() && !ids_stored[i];
    }
    // When no id matches the active one, the first stored system takes its place. This too must
    // precede the sort, which would otherwise choose by name: stored B, A with an unknown active
    // id gives B first.
    if (std::ranges::none_of(rows, &SystemSummary::is_active)) rows.front().is_active = true;
    sort_system_summaries(rows);
    return rows;
}

std::vector<StoredSystemStamps> stored_system_stamps(const std::vector<fs::path>& sources) {
    // Positions of id, created_at and updated_at in a system's field array.
    constexpr std::size_t kId = 0, kCreatedAt = 5, kUpdatedAt = 6;
    for (const auto& source : sources) {
        const auto object = read_json_object_file(source);
        const auto systems = object.find("systems");
        // A null list counts as absent and the next source is tried. Any other value ends the
        // search here, even an empty list or one of the wrong type, so a lower source never
        // supplies flags for it.
        if (systems == object.end() || systems->is_null()) continue;
        std::vector<StoredSystemStamps> stamps;
        if (!systems->is_array()) return stamps;
        for (const auto& system : *systems) {
            if (system.is_object()) {
                auto states = [&](const char* key) {
                    const auto member = system.find(key);
                    return member != system.end() && !member->is_null();
                };
                stamps.push_back({states("id"), states("created_at"), states("updated_at")});
            } else if (system.is_array()) {
                // A position is stated when the array reaches it: six elements cover positions 0
                // to 5, so id and created_at are stated and updated_at is not.
                stamps.push_back({system.size() > kId, system.size() > kCreatedAt, system.size() > kUpdatedAt});
            } else {
                // An element of another type still takes a slot, with all flags false, so that
                // later flags stay aligned with their systems.
                stamps.push_back({});
            }
        }
        return stamps;
    }
    return {};
}

std::vector<bool> stored_system_id_flags(const std::vector<fs::path>& sources) {
    std::vector<bool> flags;
    for (const auto& stamps : stored_system_stamps(sources)) flags.push_back(stamps.id);
    return flags;
}

void stamp_stored_systems(config::Config& settings, const std::vector<StoredSystemStamps>& stored,
                          std::int64_t now_ms) {
    if (!settings.systems) return;
    // Milliseconds are cut to whole seconds, 1999 giving 1, and a time before the epoch is taken
    // as 0. The id below uses the unchanged milliseconds.
    const std::string now_text = workspace::utc_text_at(now_ms < 0 ? 0 : now_ms / 1000);
    // The shorter list sets the end, so systems without an entry in `stored` keep what the reader
    // gave them.
    for (std::size_t i = 0; i < settings.systems->size() && i < stored.size(); ++i) {
        workspace::SystemProfile& system = (*settings.systems)[i];
        if (!stored[i].id) system.id = workspace::system_id_at(now_ms);
        if (!stored[i].created_at) system.created_at = now_text;
        if (!stored[i].updated_at) system.updated_at = now_text;
    }
}

// The name test is case-sensitive and needs something before the dot: "day.md" counts, "day.MD"
// and ".md" do not.
std::uint64_t count_markdown_entries(const fs::path& folder) {
    auto listing = workspace::DirListing::open(folder);
    if (!listing) return 0;
    std::uint64_t count = 0;
    while (auto entry = listing->next()) {
        if (has_md_extension(workspace::file_name_text(*entry))) ++count;
    }
    return count;
}

// Paths are filled in even when nothing exists there; the flags carry that fact. The other fields
// of the context are left alone.
void read_workspace_doctrine(const fs::path& cwd, DesktopContext& context) {
    context.workspace_agents_path = path_text(cwd / "AGENTS.md");
    context.workspace_memory_path = path_text(cwd / "MEMORY.md");
    context.workspace_heartbeat_path = path_text(cwd / "HEARTBEAT.md");
    context.workspace_daily_memory_root = path_text(cwd / "memory");
    context.workspace_agents_exists = is_plain_file(cwd / "AGENTS.md");
    context.workspace_memory_exists = is_plain_file(cwd / "MEMORY.md");
    context.workspace_heartbeat_exists = is_plain_file(cwd / "HEARTBEAT.md");
    context.workspace_daily_memory_note_count = count_markdown_entries(cwd / "memory");
}

}  // namespace desktop
